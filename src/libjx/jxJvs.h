// JVS master: the program is the master of the cabinet's JVS bus. Request
// frames are built here (jxJvsp*), handed to the base board in window blocks
// through the JVS update command, and the replies are checked and indexed
// (jxJvs*). Every function returns 0 or a positive value for success and a
// negative JX_JVS_ERR_* code for failure.
#pragma once
#include "PxTypes.h"

extern PxSint32 jxJvsDebugLevel;   // messages to standard error above 0; nothing raises it

constexpr PxUint8 JX_JVS_SYNC = 0xE0;
constexpr PxUint8 JX_JVS_MARK = 0xD0;
constexpr PxUint8 JX_JVS_BROADCAST = 0xFF;
constexpr PxSint32 JX_JVS_NODE_MAX = 31;     // the most a JVS bus addresses
constexpr PxSint32 JX_JVS_SLOT_MAX = 64;

enum : PxSint32 {
    JX_JVS_PENDING          = 1,
    JX_JVS_ERR_FAILED       = -1,
    JX_JVS_ERR_RESOURCE     = -2,
    JX_JVS_ERR_PACKET       = -3,
    JX_JVS_ERR_REPORT       = -4,
    JX_JVS_ERR_NOT_INIT     = -5,
    JX_JVS_ERR_NO_REQUEST   = -6,
    JX_JVS_ERR_ARGUMENT     = -7,
    JX_JVS_ERR_BOARD_1      = -8,
    JX_JVS_ERR_BOARD_10     = -9,
    JX_JVS_ERR_TOO_LONG     = -10,
    JX_JVS_ERR_NO_COMMAND   = -11,
    JX_JVS_ERR_NO_HANDLER   = -13,
};

// A request under construction; Packet holds the unescaped frame.
struct JX_JVS_REQ {
    PxUint8 Node;
    PxUint8 PacketLen;           // 0 while no command was added
    PxUint8 Packet[256];
    PxUint8 CommandIndex[256];   // position of each command's code; ends at the first 0
    PxUint8 ReportLen[256];      // expected report length (255 variable, 0 none)
};

// A received reply; Packet holds the unescaped frame.
struct JX_JVS_ACK {
    PxUint8 Status;              // not written by this layer
    PxUint8 ReportIndex[256];    // position of each command's report byte
    PxUint8 PacketLen;
    PxUint8 Packet[256];
};

struct JX_JVS_SW_INPUT { PxBool bAvailable; PxUint8 Player; PxUint8 Button; };
struct JX_JVS_COIN_INPUT { PxBool bAvailable; PxUint8 Slot; };
struct JX_JVS_ANALOG_INPUT { PxBool bAvailable; PxUint8 Channel; PxUint8 Bit; };
struct JX_JVS_ROTARY_INPUT { PxBool bAvailable; PxUint8 Channel; };
struct JX_JVS_KEYCODE_INPUT { PxBool bAvailable; };
struct JX_JVS_DISPLAY_POSITION_INPUT { PxBool bAvailable; PxUint8 Xbit; PxUint8 Ybit; PxUint8 Channel; };
struct JX_JVS_GENERAL_SW_INPUT { PxBool bAvailable; PxUint8 SWupper; PxUint8 SWlower; };
struct JX_JVS_CARD_SYSTEM { PxBool bAvailable; PxUint8 Slot; };
struct JX_JVS_MEDAL_HOPPER { PxBool bAvailable; PxUint8 Channel; };
struct JX_JVS_GENERAL_DRIVER { PxBool bAvailable; PxUint8 Slot; };
struct JX_JVS_ANALOG_OUTPUT { PxBool bAvailable; PxUint8 Channel; };
struct JX_JVS_CHARACTER_OUTPUT { PxBool bAvailable; PxUint8 Character; PxUint8 Line; PxUint8 Code; };
struct JX_JVS_BACKUP { PxBool bAvailable; };

struct JX_JVS_NODE_FUNCTION_INFO {
    JX_JVS_SW_INPUT               sw_in;
    JX_JVS_COIN_INPUT             coin_in;
    JX_JVS_ANALOG_INPUT           analog_in;
    JX_JVS_ROTARY_INPUT           rotary_in;
    JX_JVS_KEYCODE_INPUT          keycode_in;
    JX_JVS_DISPLAY_POSITION_INPUT disp_pos_in;
    JX_JVS_GENERAL_SW_INPUT       general_sw_in;
    JX_JVS_CARD_SYSTEM            card_sys;
    JX_JVS_MEDAL_HOPPER           medal_hop;
    JX_JVS_GENERAL_DRIVER         general_driver;
    JX_JVS_ANALOG_OUTPUT          analog_out;
    JX_JVS_CHARACTER_OUTPUT       character_out;
    JX_JVS_BACKUP                 backup;
};

struct JX_JVS_NODE_INFO {
    char    IoId[256];
    PxUint8 CommandRevision;
    PxUint8 JvRevision;
    PxUint8 TransVersion;
    JX_JVS_NODE_FUNCTION_INFO NodeFunctionInfo;
};

// Payout remainder: a 16-bit word (first byte low) and one more byte.
struct JX_JVS_PAYOUT_REMAIN {
    PxUint16 Remain;
    PxUint8  Extra;
};

// Sizes the report of a command this layer does not know: the command in the
// request, the request bytes from it to the frame's end, its report in the
// reply, the reply bytes from there to the end. Returns the report's length
// (a negative result counts as one byte).
typedef PxSint32 (*JX_JVS_MAKER_UNIQUE_HANDLER)(const PxUint8* command, PxSint32 commandBytes,
                                                const PxUint8* report, PxSint32 reportBytes);

// ---- bus operations ---------------------------------------------------------------------
PxSint32 jxJvsInit();
PxSint32 jxJvsExit();
PxSint32 jxJvsCheckInit();
PxSint32 jxJvsGetNodes();
PxSint32 jxJvsSendRequest(const JX_JVS_REQ* request);
PxSint32 jxJvsRecvAcknowledge(const JX_JVS_REQ* request, JX_JVS_ACK* reply);   // 1 pending, 0 good
PxSint32 jxJvsGetSense(PxUint32* sense);        // 0, or -1; *sense the sense state

// ---- packet building ----------------------------------------------------------------------
PxSint32 jxJvspClearPacket(JX_JVS_REQ* request, PxUint8 node);
PxSint32 jxJvspAddCommand(JX_JVS_REQ* request, const PxUint8* bytes, PxSint32 count);
PxSint32 jxJvspReqIoId(JX_JVS_REQ* request);
PxSint32 jxJvspReqCommandRevision(JX_JVS_REQ* request);
PxSint32 jxJvspReqJvRevision(JX_JVS_REQ* request);
PxSint32 jxJvspReqTransVersion(JX_JVS_REQ* request);
PxSint32 jxJvspReqNodeFunctionInfo(JX_JVS_REQ* request);
PxSint32 jxJvspReqMainId(JX_JVS_REQ* request, PxSint32 count, const PxUint8* bytes);
PxSint32 jxJvspReqSwInput(JX_JVS_REQ* request, PxUint8 players, PxUint8 bytesPerPlayer);
PxSint32 jxJvspReqCoinInput(JX_JVS_REQ* request, PxUint8 slots);
PxSint32 jxJvspReqAnalogInput(JX_JVS_REQ* request, PxUint8 channels);
PxSint32 jxJvspReqRotaryInput(JX_JVS_REQ* request, PxUint8 channels);
PxSint32 jxJvspReqKeyCodeInput(JX_JVS_REQ* request);
PxSint32 jxJvspReqDispPosInput(JX_JVS_REQ* request, PxUint8 channel);
PxSint32 jxJvspReqGeneralSwInput(JX_JVS_REQ* request, PxUint8 count);
PxSint32 jxJvspReqPayoutBalance(JX_JVS_REQ* request, PxUint8 slot);
PxSint32 jxJvspReqCoinDecrement(JX_JVS_REQ* request, PxUint8 slot, PxUint32 count);
PxSint32 jxJvspReqPayoutIncrement(JX_JVS_REQ* request, PxUint8 slot, PxUint32 count);
PxSint32 jxJvspReqGeneralOutput1(JX_JVS_REQ* request, PxSint32 count, const PxUint8* bytes);
PxSint32 jxJvspReqAnalogOutput(JX_JVS_REQ* request, PxSint32 channels, const PxUint8* bytes);
PxSint32 jxJvspReqCharacterOutput(JX_JVS_REQ* request, PxSint32 count, const PxUint8* bytes);
PxSint32 jxJvspReqCoinIncrement(JX_JVS_REQ* request, PxUint8 slot, PxUint32 count);
PxSint32 jxJvspReqPayoutDecrement(JX_JVS_REQ* request, PxUint8 slot, PxUint32 count);
PxSint32 jxJvspReqGeneralOutput2(JX_JVS_REQ* request, PxUint8 a, PxUint8 b);
PxSint32 jxJvspReqGeneralOutput3(JX_JVS_REQ* request, PxUint8 a, PxUint8 b);
PxSint32 jxJvspReqReset(JX_JVS_REQ* request);
PxSint32 jxJvspReqAddressSet(JX_JVS_REQ* request, PxUint8 address);
PxSint32 jxJvspReqMakerUnique(JX_JVS_REQ* request, const PxUint8* bytes, PxSint32 count);
PxSint32 jxJvspReqNodeInfo(JX_JVS_REQ* request);
PxSint32 jxJvspReqNodeInput(JX_JVS_REQ* request, const JX_JVS_NODE_FUNCTION_INFO* info);

// ---- reply parsing -------------------------------------------------------------------------
PxSint32 jxJvspMakeReportIndex(const JX_JVS_REQ* request, JX_JVS_ACK* reply);
PxSint32 jxJvspCheckCommand(const JX_JVS_REQ* request, PxUint8 code);
PxSint32 jxJvspCheckAcknowledge(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8 code,
                                PxSint32* index, PxSint32* position);
PxSint32 jxJvspAckIoId(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, char* text256);
PxSint32 jxJvspAckCommandRevision(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8* out);
PxSint32 jxJvspAckJvRevision(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8* out);
PxSint32 jxJvspAckTransVersion(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8* out);
PxSint32 jxJvspAckKeyCodeInput(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8* out);
PxSint32 jxJvspAckNodeFunctionInfo(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, JX_JVS_NODE_FUNCTION_INFO* info);
PxSint32 jxJvspAckNodeInfo(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, JX_JVS_NODE_INFO* info);
PxSint32 jxJvspAckMainId(const JX_JVS_REQ* request, const JX_JVS_ACK* reply);
PxSint32 jxJvspAckSwInput(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8 player, PxSint32 size, PxUint8* out);
PxSint32 jxJvspAckCoinInput(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8 slot, PxUint8* out2);
PxSint32 jxJvspAckAnalogInput(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8 channel, PxUint8* out2);
PxSint32 jxJvspAckRotaryInput(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8 channel, PxUint8* out2);
PxSint32 jxJvspAckDispPosInput(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8* out4);
PxSint32 jxJvspAckGeneralSwInput(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxSint32 size, PxUint8* out);
PxSint32 jxJvspAckPayoutBalance(const JX_JVS_REQ* request, const JX_JVS_ACK* reply, PxUint8* status,
                                JX_JVS_PAYOUT_REMAIN* remain);
PxSint32 jxJvspAckCoinDecrement(const JX_JVS_REQ* request, const JX_JVS_ACK* reply);
PxSint32 jxJvspAckPayoutIncrement(const JX_JVS_REQ* request, const JX_JVS_ACK* reply);
PxSint32 jxJvspAckGeneralOutput1(const JX_JVS_REQ* request, const JX_JVS_ACK* reply);
PxSint32 jxJvspAckAnalogOutput(const JX_JVS_REQ* request, const JX_JVS_ACK* reply);
PxSint32 jxJvspAckCharacterOutput(const JX_JVS_REQ* request, const JX_JVS_ACK* reply);
PxSint32 jxJvspAckCoinIncrement(const JX_JVS_REQ* request, const JX_JVS_ACK* reply);
PxSint32 jxJvspAckPayoutDecrement(const JX_JVS_REQ* request, const JX_JVS_ACK* reply);
PxSint32 jxJvspAckGeneralOutput2(const JX_JVS_REQ* request, const JX_JVS_ACK* reply);
PxSint32 jxJvspAckGeneralOutput3(const JX_JVS_REQ* request, const JX_JVS_ACK* reply);
PxSint32 jxJvspAckAddressSet(const JX_JVS_REQ* request, const JX_JVS_ACK* reply);
PxSint32 jxJvspAckSetMakerUnique(JX_JVS_MAKER_UNIQUE_HANDLER handler);

// Frame helpers: escaping (0xE0 and 0xD0 after the sync become 0xD0, byte-1)
// into out (room for `room` bytes); the length, or -1 when it does not fit.
PxSint32 jxJvspEscape(const PxUint8* frame, PxSint32 length, PxUint8* out, PxSint32 room);
// Unescapes in place; the new length, or -1 for a mark at the very end.
PxSint32 jxJvspUnescape(PxUint8* frame, PxSint32 length);
