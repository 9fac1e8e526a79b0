// The name entry: the ranked players' rows go into the ranking table when it
// starts, their initials when its layout ends.
#include "ConfigMgr.h"
#include "GmMgr.h"
#include "KalvretPlayerMgr.h"
#include "sound/SoundMgr.h"
#include "sound/SoundTable.h"
#include "uiCheck.h"
#include "uiObjectmgr.h"

namespace {

constexpr int kNameEntryId = 32;
constexpr PxSint32 kGmMsgNameEntryEnd = 8;   // on to the game over
constexpr int E = -1;                        // an empty position

// Letter codes: A 0 .. Z 25.
enum : int { A, B, C, D, F = 5, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z };
constexpr int Ee = 4;   // E, named apart from the empty position

// The ranking has rows 0 to 9; both -1 and a rank pushed down to 10 fail this.
bool InRanking(int rank) { return rank >= 0 && rank <= 9; }

}  // namespace

// Profanity, sexual terms and slurs as initials, the empty name first and
// the hero's initials among them; never the replacement TRV.
const int g_iNameEntry_NGWord[][3] = {
    {E, E, E},    {A, S, S},    {A, S, E},    {B, C, H},    {B, T, C},    {C, O, K},    {C, U, M},
    {C, U, N},    {D, C, K},    {D, I, C},    {D, I, K},    {D, M, N},    {F, A, G},    {F, C, K},
    {F, K, U},    {F, U, C},    {F, U, K},    {F, U, Q},    {F, Ee, C},   {G, A, Y},    {G, O, D},
    {H, O, Ee},   {J, A, P},    {J, I, Z},    {J, Ee, W},   {K, I, K},    {K, K, K},    {K, Y, K},
    {N, A, Z},    {N, G, R},    {N, I, G},    {N, I, P},    {P, C, P},    {P, I, S},    {P, N, S},
    {P, O, O},    {P, O, R},    {P, U, S},    {P, Ee, Ee},   {S, Ee, X},   {S, H, T},    {S, L, T},
    {S, P, C},    {S, P, K},    {T, I, T},    {T, W, T},    {V, A, G},    {W, O, P},    {W, T, F},
    {X, X, X},    {F, U, E},    {S, Ee, M},   {A, N, L},    {C, L, T},    {D, Y, K},    {H, O, R},
    {K, O, K},    {L, S, D},    {N, U, T},    {S, U, K},    {T, W, A},    {F, K, E},    {A, W, Ee},
    {-999, -999, -999},
};
const int g_iNameEntry_Default[3] = {T, R, V};

uiNameEntry::uiNameEntry(uiObjectmgr* owner) : uiObjectChild(owner) { ClearRanks(); }

// Rank -1 fails InRanking(), so a player whom EntryPlayer() does not fill counts as unranked.
void uiNameEntry::ClearRanks()
{
    for (NeRank& r : plRank_) {
        r.Rank_ = -1;
        r.RankData_.score = 0;
        r.RankData_.grade = 0;
        r.RankData_.original = 0;
        for (PxSint32& code : r.RankData_.name) code = kUnset;
    }
}

void uiNameEntry::Create() { pZelNameEntry_ = GetZel(kNameEntryId); }

void uiNameEntry::Init()
{
    // EntryPlayer() fills rows only for players in play, so ranks left from an earlier entry must
    // go first.
    ClearRanks();
    // With nobody ranked, the game is told at once to go on to the game over.
    if (!EntryPlayer()) GmMgr_NotifyMessage(kGmMsgNameEntryEnd);
    uiZelRewind(pZelNameEntry_);
    // Set after the rewind, which clears variables: 0 or 1 for one ranked player, 2 for both.
    uiZelSetVar(pZelNameEntry_, "player", EntryNum_);
    pOwner_->NeedCoinModeOn();
    sh = SoundMgr_Play(SND_BGM_19_ADX);
}

// Puts the scores of the players in play into the ranking, looks up their rows and derives
// EntryNum_: -1 for nobody, 0 or 1 for that player alone, 2 for both. Returns whether anybody is
// ranked.
bool uiNameEntry::EntryPlayer()
{
    EntryNum_ = -1;
    const auto fill = [this](int p) {
        RANKDATA& row = plRank_[p].RankData_;
        row.grade = PlMgr_getTotalTorvoRate(p);
        row.score = PlMgr_getTotalScore(p);
        ConfigMgr_InsertRankData(&row);
    };
    const auto search = [this](int p) { return ConfigMgr_SearchRakingRank(PxUint32(plRank_[p].RankData_.score)); };
    const PxSint32 now = PlMgr_GetNowPlayer(0);
    if (now == 0 || now == 1) {
        fill(now);
        plRank_[now].Rank_ = search(now);
    } else if (now == PID_Both) {
        // Both rows go in before either search, so each rank found already allows for the other
        // player's row.
        fill(0);
        fill(1);
        plRank_[0].Rank_ = search(0);
        plRank_[1].Rank_ = search(1);
        // Equal scores find the same (upper) row: the lower score, or player
        // 2 on a tie, takes the one below.
        if (InRanking(plRank_[0].Rank_) && plRank_[0].Rank_ == plRank_[1].Rank_) {
            if (plRank_[0].RankData_.score < plRank_[1].RankData_.score) {
                ++plRank_[0].Rank_;
            } else {
                // A tie on row 9 gives player 2 rank 10, which InRanking() refuses, so EntryNum_
                // ends as 0.
                ++plRank_[1].Rank_;
            }
        }
    }
    if (InRanking(plRank_[0].Rank_)) EntryNum_ = 0;
    if (InRanking(plRank_[1].Rank_)) EntryNum_ = EntryNum_ == -1 ? 1 : 2;
    return EntryNum_ >= 0;
}

// Stores the three letter codes. Returns true when the name was refused and replaced, not when it
// was accepted. The ranking gets the name later, from SetRankingData().
bool uiNameEntry::SetRankingName(int player, int top, int middle, int bottom)
{
    if (!UI_CHECK(player == 0 || player == 1, "player == 0 || player == 1")) return false;
    PxSint32* name = plRank_[player].RankData_.name;
    name[0] = top;
    name[1] = middle;
    name[2] = bottom;
    return NGwordCheck(player);
}

// A row matches when all three codes are equal, position by position. G, O, D is 6, 14, 3: it
// matches its row, the name becomes 19, 17, 21 and the result is true. The row starting with -999
// ends the search, so it must stay last.
bool uiNameEntry::NGwordCheck(int player)
{
    PxSint32* name = plRank_[player].RankData_.name;
    for (int i = 0; g_iNameEntry_NGWord[i][0] != -999; ++i) {
        const int* row = g_iNameEntry_NGWord[i];
        if (name[0] == row[0] && name[1] == row[1] && name[2] == row[2]) {
            for (int k = 0; k < 3; ++k) name[k] = g_iNameEntry_Default[k];
            return true;
        }
    }
    return false;
}

void uiNameEntry::SetRankingData()
{
    for (int p = 0; p < 2; ++p) {
        const int rank = plRank_[p].Rank_;
        ConfigMgr_SetRankName(rank, plRank_[p].RankData_.name);
        // A rank outside 0 to 9 is recorded as -1.
        uiObjmgr_SetPlayerRank(p, InRanking(rank) ? rank : -1);
    }
}

void uiNameEntry::Update()
{
    // Everything below waits for the layout to end; a missing layout counts as ended.
    if (!uiZelPlay(pZelNameEntry_, UI_PRIORITY_NORMAL)) return;
    GmMgr_NotifyMessage(kGmMsgNameEntryEnd);
    SetRankingData();
    pOwner_->NeedCoinModeOff();
    if (sh.value != -1) SoundMgr_Stop(sh);
    sh = sndHandle();
}
