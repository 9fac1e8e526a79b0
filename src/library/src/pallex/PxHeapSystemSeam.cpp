// Heap system set-up: the global heap is none until the block heap exists.
void _pxHeapSystemInit() {}
void _pxHeapSystemFinish() {}
