// The arcade I/O server: starts the board library's modules, enumerates the
// JVS I/O nodes and loads the board's system records, then once a frame polls
// the switch bank and exchanges one request and reply with each polled node.
// Everything it knows lives in one shared record that the game reads.
#pragma once
#include "PxTypes.h"
#include "jxCredit.h"
#include "jxJvs.h"
#include "jxSysData.h"

// An edge-detected switch byte; a set bit means pressed.
struct DIGITALSW {
    PxUint8 Now;
    PxUint8 Old;
    PxUint8 On;    // went from 0 to 1 this frame
    PxUint8 Off;   // went from 1 to 0 this frame
};

// An analog input with history.
struct ANALOGSW {
    PxUint16 Now;
    PxUint16 Old;
    PxSint16 Delta;   // Now - Old
};

// A time stamp of the server's own clock reads.
struct PX_ARCADE_TIME {
    PxSint32 Sec;
    PxSint32 Usec;
};

struct JVS_NODE {
    PxUint8          Address;        // 0 marks an empty entry
    JX_JVS_NODE_INFO NodeInfo;
    DIGITALSW        System;         // bit 7 test
    DIGITALSW        Digital[2][2];  // per player its two switch bytes
    ANALOGSW         Analog[8];
    PxBool           bRequested;     // a reply is outstanding
    PX_ARCADE_TIME   ReqTime;        // when the outstanding request was sent
    JX_JVS_REQ       Req;
    JX_JVS_ACK       Ack;
};

constexpr PxSint32 PX_ARCADE_ERROR_TABLE = 600;

struct ARCADE_CONTEXT {
    PxSint32 m_jxLibInit;
    PxBool   m_bBasebdAvailable;
    PxSint32 m_jxDipswInit;
    PxUint8  m_DipswData;            // bit 2 gun vibrators, bits 5-7 resolution
    DIGITALSW m_PushswData;          // bit 0 TEST, bit 1 SERVICE
    PxSint32 m_jxHmInit;
    PxSint32 m_jxEepromInit;
    PxSint32 m_jxJvsInit;
    PxSint32 m_JvsNodeCount;
    JVS_NODE m_JvsNode[JX_JVS_NODE_MAX];
    PxSint32 m_JvsErrorCount;
    PxSint32 m_JvsErrorTablePos;
    PxSint32 m_JvsErrorTable[PX_ARCADE_ERROR_TABLE];
    PxSint32 m_jxCreditInit;
    JX_CREDIT_NODE m_JvsPrimary;     // address of credit node 1's JVS node; 0 none
    JX_CREDIT_NODE m_JvsSecondary;
    PxSint32 m_jxBackupInit;
    JX_SYSDATAwH_STATIC       m_Static;
    JX_SYSDATAwH_NETWORK_TYPE m_NetworkType;
    JX_SYSDATAwH_NETWORK      m_Eth0;
    JX_SYSDATAwH_NETWORK      m_Eth1;
    JX_SYSDATAwH_BACKUP       m_Backup;
    JX_SYSDATAwH_CREDIT       m_Credit;
    JX_SYSDATAwH_BOOTID_CRC   m_BootIdCrc;
    PxBool   m_bBackupModified;
    PxBool   m_bTestMode;
};

enum : PxSint32 {
    PX_ARCADE_STATUS_IDLE = 0,
    PX_ARCADE_STATUS_STARTING = 1,
    PX_ARCADE_STATUS_STARTED = 2,
    PX_ARCADE_STATUS_RUNNING = 3,
};

// The reply wait after the swap ends this long after the send.
constexpr PxSint32 PX_ARCADE_REPLY_WAIT_USEC = 14999;

PxSint32 PxArcadeServerStart();        // power-on: board library and switch bank
PxSint32 PxArcadeServerInitialize();   // devices, JVS nodes, records, credits
void     PxArcadeServerExecute();      // before the buffer swap: the sends
void     PxArcadeServerIdleExecute();  // after the swap: switches, replies, next requests
void     PxArcadeServerFinish();
PxSint32 PxArcadeServerGetStatus();
ARCADE_CONTEXT* PxArcadeServerGetSharedContext();
PxSint32 PxArcadeServerGetJvsError();

// The start and exit phases and the per-frame steps, as the server runs them.
PxSint32 __JxInitFunction0();
PxSint32 __JxInitFunction1();
void     __JxExitFunction();
void     PushswServer(DIGITALSW* sw);
void     JvsSend();
void     JvsReceive();
void     JvsSendPre();
PxSint32 jxLibUpdateCreditJvs(JVS_NODE* node, PxUint32 creditNode);
void     jxLibUpdateCreditEvent();
void     jxLibUpdateBackup();

// Tests: back to status 0 with a cleared context and no pending event.
void PxArcadeServerResetForTest();
