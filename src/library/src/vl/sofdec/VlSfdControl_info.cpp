// Movie control: debug dumps to the log and on screen. Debugging aids only.
#include "sofdec/VlSfdControl.h"
#include "sofdec/VlSfdRender.h"
#include "PxError.h"
#include "harw/PxAfsManager.h"

#include <cstdio>

namespace {

// Prints the state of a movie control for debugging, either to the log or as text drawn through
// the render system. Numeric kit and library values become words through the name tables, which
// Named searches; LogPick sends the result to the log, and Lines draws it row by row.
// ShowControlInfo covers the file list, header analysis and create record even without a player
// handle, whereas DrawControlInfo needs the handle and DrawFrameInfo reads the stored frame
// record.
struct Name {
    PxSint32    value;
    const char* text;
};

// "%s<name>" with the prefix, or "%sunknown(%d)".
template <size_t N>
void Named(char* out, size_t size, const char* prefix, const Name (&names)[N], PxSint32 value, bool upper = false)
{
    // A linear search by value, not an index, so a table may have gaps; the array reference lets N
    // follow the table's length.
    for (const Name& n : names) {
        if (n.value == value) {
            snprintf(out, size, "%s%s", prefix, n.text);
            return;
        }
    }
    // A value missing from the table still shows its number: 18 looked up in kCompo gives
    // "unknown(18)" after the prefix, or "UNKNOWN(18)" for the on-screen text.
    snprintf(out, size, upper ? "%sUNKNOWN(%d)" : "%sunknown(%d)", prefix, value);
}

constexpr Name kMode[] = {{VLSFD_ACSTYPE_FILE, "normal"}, {VLSFD_ACSTYPE_AFS, "afs"}, {VLSFD_ACSTYPE_MEM, "memory"}};
constexpr Name kSound[] = {{0, "ADX"}, {1, "AHX"}, {2, "DOLLBY"}, {3, "MULTI"}};
constexpr Name kFtype[] = {{1, "Sofdec data (video+sound)"}, {2, "Sofdec video (video only)"},
                           {3, "Sofdec data (video only)"}, {5, "MPEG-2 Transport Stream"}};
// The numbers must stay equal to the VlSfd_Compo enumerators, since the lookup compares plain
// integers and the compiler cannot notice a mismatch.
constexpr Name kCompo[] = {{0, "auto"}, {17, "opaque"}, {33, "alpha full"}, {49, "alpha luminous"},
                           {65, "alpha 3 value"}, {257, "Z"}};
constexpr Name kBuf[] = {{0, "default"}, {1, "YCC 4:2:0 Macroblock"}, {2, "RGB 32bit Macroblock"},
                         {3, "YCC 4:2:0 Plane"}};
constexpr Name kSync[] = {{0, "none"}, {1, "V-Sync"}, {2, "audio"}};
constexpr Name kFrmSync[] = {{0, "time"}, {1, "none"}};
constexpr Name kStat[] = {{0, "STOP"}, {1, "PREP"}, {2, "PLAYING"}, {3, "PLAYEND"}, {4, "ERROR"}};
constexpr Name kSyncU[] = {{0, "NONE"}, {1, "V-SYNC"}, {2, "AUDIO"}};
constexpr Name kFrmSyncU[] = {{0, "TIME"}, {1, "NONE"}};
constexpr Name kCompoU[] = {{0, "AUTO"}, {17, "OPAQ"}, {33, "ALPHA FULL"}, {49, "ALPHA LUMI"}, {65, "ALPHA 3VAL"},
                            {257, "Z"}};
constexpr Name kKey[] = {{0, "BLACK"}, {1, "WHITE"}};
constexpr Name kBufU[] = {{0, "DEFAULT"}, {1, "MB YCC"}, {2, "MB ARGB"}, {3, "PL YCC"}};
// Each text is indented one column more than the last, so a change of picture type shows as a
// sideways shift on screen.
constexpr Name kPtype[] = {{1, "I"}, {2, " P"}, {3, "  B"}, {4, "   D"}};
constexpr Name kFrmType[] = {{0, "UNKNOWN"}, {1, "PROGRESSIVE"}, {2, "INTERLACE"}};

// Lines of debug text, one per `size` pixels down.
class Lines {
public:
    // Opens the debug text block that the destructor closes, so Begin and End stay paired on every
    // way out of the drawing function.
    Lines(PxFloat32 x, PxFloat32 y, PxFloat32 size, PxUint32 color) : _x(x), _y(y), _size(size)
    {
        VlSfdGetRender()->DebugTextBegin(color, size);
    }
    ~Lines() { VlSfdGetRender()->DebugTextEnd(); }
    void Put(const char* text)
    {
        // Draws first and moves down afterwards: with y 10 and size 16 the rows land at 10, 26 and
        // 42.
        VlSfdGetRender()->DebugText(_x, _y, text);
        _y += _size;
    }
    // The arguments go straight to snprintf, so their types must match the format; text beyond 127
    // characters is cut off.
    template <class... A>
    void Fmt(const char* fmt, A... a)
    {
        char buf[128];
        snprintf(buf, sizeof buf, fmt, a...);
        Put(buf);
    }
    template <size_t N>
    void Pick(const char* prefix, const Name (&names)[N], PxSint32 value)
    {
        char buf[128];
        Named(buf, sizeof buf, prefix, names, value, true);
        Put(buf);
    }

private:
    PxFloat32 _x, _y, _size;
};

template <size_t N>
void LogPick(const char* prefix, const Name (&names)[N], PxSint32 value)
{
    char buf[160];
    Named(buf, sizeof buf, prefix, names, value);
    PxLogPrint("%s", buf);
}

}  // namespace

void VlSfdControl::ShowControlInfo() const
{
    PxLogPrint("\n[vlsfd]-- control.");
    PxSint32 index = 0;
    // The index only numbers the log entries; it follows the list order and is not stored in the
    // entries.
    for (const _fileInfo* f = vl_file; f; f = f->next, ++index) {
        PxLogPrint("\tfile[%d]", index);
        LogPick("\t\tmode     ... ", kMode, f->mode);
        // The strings are tested one by one because an entry may leave some of them null, and a
        // null pointer must not reach %s.
        if (f->dir) PxLogPrint("\t\tdir      ... %s", f->dir);
        if (f->fname) PxLogPrint("\t\tfname    ... %s", f->fname);
        if (f->fpath) PxLogPrint("\t\tfpath    ... %s", f->fpath);
        // The file id is printed only together with its manager, whose GetId call needs a non-null
        // pointer.
        if (f->ptman) {
            PxLogPrint("\t\tptman    ... %d", f->ptman->GetId());
            PxLogPrint("\t\tfid      ... %d", f->fid);
        }
        if (f->data) {
            PxLogPrint("\t\tdata     ... %p", f->data);
            PxLogPrint("\t\tdsize    ... %u", f->dsize);
        }
    }
    LogPick("\tsound type ... ", kSound, vl_sound_type);
    PxLogPrint("\tsound work ... %p", vl_sound_work);
    // Both steps can give null, no analysis object or no result from it, and either one skips the
    // whole block.
    if (const MwsfdHdrInf* h = vl_analyze ? vl_analyze->Get() : nullptr) {
        PxLogPrint("\tanalyze result");
        PxLogPrint("\t\tplayable     ... %s", h->playable ? "yes" : "no");
        LogPick("\t\tftype        ... ", kFtype, h->ftype);
        PxLogPrint("\t\twidth        ... %d", h->width);
        PxLogPrint("\t\theight       ... %d", h->height);
        // The rate is held in thousandths of a frame per second: 29970 prints as 29.970.
        PxLogPrint("\t\tfps          ... %.3f", double(h->fps) / 1000.0);
        PxLogPrint("\t\tfrequence    ... %d", h->a_sfreq);
        PxLogPrint("\t\taudio ch num ... %d", h->num_audio_ch);
        PxLogPrint("\t\tframe num    ... %d", h->frmnum);
    }
    // This is the control's own create record, so it can be printed before a player exists; the
    // values below that come from mwPly calls cannot.
    const MwsfdCrePrm& c = vl_create_param;
    PxLogPrint("\thandle param");
    LogPick("\t\tftype      ... ", kFtype, c.ftype);
    PxLogPrint("\t\tmax bps    ... %d", c.max_bps);
    PxLogPrint("\t\tmax width  ... %d", c.max_width);
    PxLogPrint("\t\tmax height ... %d", c.max_height);
    PxLogPrint("\t\tframe pool ... %d", c.nfrm_pool_wk);
    PxLogPrint("\t\tmax stream ... %d", c.max_stm);
    PxLogPrint("\t\twork       ... %p", c.work);
    PxLogPrint("\t\twork size  ... %d", c.wksize);
    LogPick("\t\tcompo mode ... ", kCompo, c.compo_mode);
    LogPick("\t\tbuf format ... ", kBuf, c.buffmt);
    // The kit is asked only while there is a handle; the channels and the key state after this
    // block are the control's own fields.
    if (vl_handle) {
        LogPick("\tsync mode ... ", kSync, mwPlyGetSyncMode(vl_handle));
        LogPick("\tframe get sync ... ", kFrmSync, mwPlyGetFrmSync(vl_handle));
        PxLogPrint("\tpause ... %s", mwPlyIsPause(vl_handle) ? "yes" : "no");
    }
    PxLogPrint("\taudio channel ... %u", vl_audio_ch);
    PxLogPrint("\tvideo channel ... %u", vl_video_ch);
    // The key itself never reaches a log.
    PxLogPrint("\tcipher keycode ... %s", vl_cipher_key[0] ? "set" : "non");
    PxLogPrint("--");
}

void VlSfdControl::DrawControlInfo(PxFloat32 x, PxFloat32 y, PxFloat32 size, PxUint32 color) const
{
    // Leaves before Lines is built, so without a player no debug text block is opened at all.
    if (!vl_handle) return;
    Lines l(x, y, size, color);
    // Read once and kept, so the printed state and the test further down work from the same value.
    const PxSint32 stat = mwPlyGetStat(vl_handle);
    l.Pick("STAT      ", kStat, stat);
    l.Fmt("VOLUME    %d", mwPlyGetOutVol(vl_handle));
    l.Fmt("PAN  L    %d", mwPlyGetOutPan(vl_handle, 0));
    l.Fmt("PAN  R    %d", mwPlyGetOutPan(vl_handle, 1));
    l.Pick("SYNC MODE ", kSyncU, mwPlyGetSyncMode(vl_handle));
    l.Pick("FRM SYNC  ", kFrmSyncU, mwPlyGetFrmSync(vl_handle));
    l.Fmt("PAUSE     %s", mwPlyIsPause(vl_handle) ? "Yes" : "No");
    l.Fmt("POOL      %d", mwPlyGetNumDecPool(vl_handle));
    l.Fmt("DROP FRM  %d", mwPlyGetNumDropFrm(vl_handle));
    l.Fmt("DEC  SKIP %d", mwPlyGetNumSkipDec(vl_handle));
    l.Fmt("DISP SKIP %d", mwPlyGetNumSkipDisp(vl_handle));
    // The channels and the total frame count appear only while playing or at the end; in the other
    // states these three rows are left out and the rows below move up.
    if (stat == MWE_PLY_STAT_PLAYING || stat == MWE_PLY_STAT_PLAYEND) {
        l.Fmt("AUDIO CH  %d", PxSint32(vl_audio_ch));
        l.Fmt("VIDEO CH  %d", PxSint32(vl_video_ch));
        l.Fmt("TOTAL FRM %d", mwPlyGetTotalFrmNum(vl_handle));
    }
    // Asked of the player rather than taken from the create record, so it shows the mode the kit
    // reports; the parameter rows that follow depend on it.
    const PxSint32 compo = mwPlyFxGetCompoMode(vl_handle);
    l.Pick("COMPO     ", kCompoU, compo);
    if (compo == VLSFD_COMPO_ALPHLUMI) {
        // Preset to 0 so that the rows print defined numbers whatever the call writes.
        PxSint32 in = 0, out = 0, key = 0;
        mwPlyFxGetLumiPrm(vl_handle, &in, &out, &key);
        l.Fmt("LUMI IN   %d", in);
        l.Fmt("LUMI OUT  %d", out);
        l.Pick("LUMI KEY  ", kKey, key);
    } else if (compo == VLSFD_COMPO_ALPH3) {
        PxSint32 zero = 0, half = 0, full = 0;
        mwPlyFxGetAlp3Prm(vl_handle, &zero, &half, &full);
        l.Fmt("3VAL ZERO %d", zero);
        l.Fmt("3VAL HALF %d", half);
        l.Fmt("3VAL FULL %d", full);
    }
}

void VlSfdControl::DrawFrameInfo(PxFloat32 x, PxFloat32 y, PxFloat32 size, PxUint32 color) const
{
    // Reads the record kept in the control, not the kit, so no handle is needed and the numbers
    // are those of the last stored frame.
    const MwsfdFrmObj& f = vl_frame_info;
    Lines l(x, y, size, color);
    l.Fmt("BUFADR        %p", static_cast<void*>(f.bufadr));
    l.Pick("BUFFMT        ", kBufU, f.buffmt);
    l.Fmt("WIDTH         %d", f.width);
    l.Fmt("HEIGHT        %d", f.height);
    l.Fmt("X MB          %d", f.x_mb);
    l.Fmt("Y MB          %d", f.y_mb);
    l.Pick("PTYPE         ", kPtype, f.ptype);
    // Thousandths again, here with two decimals: 29970 prints as 29.97.
    l.Fmt("FPS           %.2f", double(f.fps) / 1000.0);
    l.Fmt("FRM NO        %d", f.fno);
    l.Fmt("TIME          %d", f.time);
    l.Fmt("TIME UNIT     %d", f.tunit);
    l.Fmt("CONCAT CNT    %d", f.concat_cnt);
    l.Fmt("FNO PER FILE  %d", f.fno_per_file);
    l.Fmt("TIME PER FILE %d", f.time_per_file);
    l.Fmt("ERR CNT       %d", f.errcnt);
    l.Fmt("ERR RCV CNT   %d", f.rcvcnt);
    l.Fmt("USER DAT      %p", f.usrdatptr);
    l.Fmt("USER DAT SISE %d", f.usrdatsize);
    // An empty text still moves the position down, which leaves one blank row.
    l.Put("");
    l.Pick("FRM TYPE      ", kFrmType, f.frmtype);
}
