// Text output of the board library: its messages go to standard error (and
// the transport log to standard output). Tests install a sink to read them.
#pragma once
#include "PxTypes.h"

enum JxMessageStream : PxSint32 { JX_MESSAGE_STDOUT = 1, JX_MESSAGE_STDERR = 2 };

// Receives each formatted message; null restores the standard streams.
typedef void (*JxMessageSink)(JxMessageStream stream, const char* text);
JxMessageSink jxMessageSetSink(JxMessageSink sink);

// Formats into 512 bytes (longer text is cut) and writes to the stream.
void jxMessagePrint(JxMessageStream stream, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
