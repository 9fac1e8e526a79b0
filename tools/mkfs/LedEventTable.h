// The sample LED event table of the data tree ("led_event.tbl"): priorities,
// step patterns and every event the game starts.
#pragma once
#include <string>

std::string LedEventTableText();
// Writes the table into the directory; false when it cannot be written.
bool WriteLedEventTable(const std::string& directory);
