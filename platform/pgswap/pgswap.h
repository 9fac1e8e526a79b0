// Memory-swap service: asks the platform to take back up to `pages` swapped
// pages and returns how many it took back.
#pragma once

int pgswap_collect(int pages);
