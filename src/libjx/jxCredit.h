// The credit engine: coins and service inputs become player credits under
// the operator's credit configuration; it keeps the coin bookkeeping, queues
// credit events (coin-counter decrements, coin-meter pulses) and credit
// sounds, decides starts and formats the credit text. One engine, guarded by
// one lock; the configuration, credit data and bookkeeping are persisted by
// the caller as the system records (see jxSysData.h).
#pragma once
#include "PxTypes.h"

#include <cstddef>

extern const char* jxCreditVersion;
extern PxSint32 jxCreditDebugLevel;   // messages at 1 or more; nothing raises it
extern PxSint32 jxCreditContext;      // the result of the last jxCreditInit

enum JX_CREDIT_CHUTETYPE : PxUint8 { JX_CREDIT_CHUTE_COMMON = 0, JX_CREDIT_CHUTE_INDIVIDUAL = 1 };
enum JX_CREDIT_SERVICETYPE : PxUint8 { JX_CREDIT_SERVICE_COMMON = 0, JX_CREDIT_SERVICE_INDIVIDUAL = 1 };
enum JX_CREDIT_PRESET : PxUint8 { JX_CREDIT_PRESET_OFF = 0, JX_CREDIT_PRESET_ON = 1 };
enum JX_CREDIT_OPERATION : PxUint8 { JX_CREDIT_OPERATION_COIN = 0, JX_CREDIT_OPERATION_FREEPLAY = 1 };
enum JX_CREDIT_EVENT_COMMAND : PxSint32 { JX_CREDIT_EVENT_COIN_DECREMENT = 1, JX_CREDIT_EVENT_COIN_METER = 2 };
enum JX_CREDIT_SOUND : PxUint8 { JX_CREDIT_SOUND_NONE = 0, JX_CREDIT_SOUND_COIN = 1, JX_CREDIT_SOUND_CREDIT = 2 };
// Distribution code of an input node: mode in the high nibble, player in the low.
enum JX_CREDIT_NODE : PxUint8 { JX_CREDIT_NODE_PLAYER = 0x10, JX_CREDIT_NODE_PER_SLOT = 0x20 };

constexpr int JX_CREDIT_PLAYERS = 4;
constexpr int JX_CREDIT_COSTS = 8;
constexpr int JX_CREDIT_RING = 16;

// Persisted records: packed, little-endian, fixed layouts.
struct __attribute__((packed)) JX_CREDIT_CONFIG {
    PxUint8 MaxCredit;      // 9..99
    PxUint8 MaxService;     // 1..99
    PxUint8 Players;        // 1..4
    PxUint8 ChuteType;      // JX_CREDIT_CHUTETYPE
    PxUint8 ServiceType;    // JX_CREDIT_SERVICETYPE
    PxUint8 Rsv05;
    PxUint8 Preset;         // JX_CREDIT_PRESET
    PxUint8 Operation;      // JX_CREDIT_OPERATION
    PxUint8 CoinRate[2];    // 1..9
    PxUint8 BonusAdder;     // 0, 2..9
    PxUint8 CreditRate;     // 1..9
    PxUint8 Cost[JX_CREDIT_COSTS];   // 1..9
    PxUint8 Rsv14[12];
};
static_assert(sizeof(JX_CREDIT_CONFIG) == 32);
static_assert(offsetof(JX_CREDIT_CONFIG, CoinRate) == 8 && offsetof(JX_CREDIT_CONFIG, Cost) == 12);

struct __attribute__((packed)) JX_CREDIT_PDATA {
    PxUint8 Credit;
    PxUint8 Remain;         // coin units towards the next credit
    PxUint8 Base;           // = CreditRate
    PxUint8 CoinsInRow;     // units towards the next bonus
    PxUint8 ServicesInRow;  // service credits since the last coin
};
static_assert(sizeof(JX_CREDIT_PDATA) == 5);

struct __attribute__((packed)) JX_CREDIT_DATA {
    JX_CREDIT_PDATA Player[JX_CREDIT_PLAYERS];
};
static_assert(sizeof(JX_CREDIT_DATA) == 20);

struct __attribute__((packed)) JX_CREDIT_BOOKKEEPING {
    PxUint32 CoinChute[4];
    PxUint32 TotalCoin;
    PxUint32 CoinCredit;
    PxUint32 ServiceCredit;
    PxUint32 TotalCredit;
    PxUint8  Rsv20[32];
};
static_assert(sizeof(JX_CREDIT_BOOKKEEPING) == 64);
static_assert(offsetof(JX_CREDIT_BOOKKEEPING, TotalCoin) == 16 && offsetof(JX_CREDIT_BOOKKEEPING, Rsv20) == 32);

struct JX_CREDIT_EVENT {
    PxSint32 Command;       // JX_CREDIT_EVENT_COMMAND
    PxUint32 Data[3];
};

struct JX_CREDIT_SNDQUEUE {
    PxUint32 Read;
    PxUint32 Write;
    PxUint8  Buffer[JX_CREDIT_RING];
};

PxSint32 jxCreditInit(const JX_CREDIT_CONFIG* config, const JX_CREDIT_DATA* data, const JX_CREDIT_BOOKKEEPING* book);
PxSint32 jxCreditExit();
PxSint32 jxCreditIsValidConfig(const JX_CREDIT_CONFIG* config);
PxSint32 jxCreditIsValidData(JX_CREDIT_DATA* data, const JX_CREDIT_CONFIG* config);
PxSint32 jxCreditIsPresetConfig(const JX_CREDIT_CONFIG* config);
PxSint32 jxCreditSetDistribution(PxUint8 node1, PxUint8 node2);
PxSint32 jxCreditUpdate(PxUint32 node, PxUint32 slots, const PxUint16* counters, PxUint32 switches);
PxSint32 jxCreditAddCoin(PxUint32 player, PxUint32 units);
PxSint32 jxCreditAddService(PxUint32 player, PxUint32 credits);
PxSint32 jxCreditBookAddCoin(PxUint32 chute, PxUint32 coins, PxUint32 credits);
PxSint32 jxCreditBookAddService(PxUint32 credits);
PxUint32 jxCreditGetPlayer(PxUint32 node, PxUint32 slot);
PxUint32 jxCreditGetCoinRate(PxUint32 slot);
PxSint32 jxCreditGetStatus(PxUint32 player, PxUint32 kind);   // 0 none, 1 some, 2 enough
PxSint32 jxCreditIsEnough(PxUint32 player, PxUint32 kind);
PxSint32 jxCreditSetEvent(PxSint32 command, PxUint32 data0, PxUint32 data1, PxUint32 data2);
const JX_CREDIT_EVENT* jxCreditGetEvent();
PxSint32 jxCreditSetSound(PxUint8 sound);
PxUint8  jxCreditGetSound();
const char* jxCreditGetCreditString(PxUint32 player);
PxSint32 jxCreditIsModified(PxUint32 index);   // 0 configuration, 1 credit data, 2 bookkeeping
PxSint32 jxCreditClear();
PxSint32 jxCreditClearRemain(PxSint32 alsoCredit);
PxSint32 jxCreditLoadConfig(JX_CREDIT_CONFIG* out);
PxSint32 jxCreditLoadData(JX_CREDIT_DATA* out);
PxSint32 jxCreditLoadBookkeeping(JX_CREDIT_BOOKKEEPING* out);
