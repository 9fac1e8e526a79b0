// Recording renderer and scripted input device.
#include "zelRecordDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace zel {

namespace {

// Stands in for a real renderer and input device: drawing calls become lines of text, and input is
// replayed from a script keyed by frame. Lines gather until Take removes them, while the counters
// run even with recording off. Bitmaps are handed out as pointers to records the renderer owns,
// and appear in the text by id, so the lines do not depend on memory addresses; an unknown handle
// is written as #0. Parse fills the script, which the input queries then look up by current frame.
int Id(const RecordingRenderer* r, Bitmap bitmap)
{
    const RecordingRenderer::BitmapRecord* record = r->Find(bitmap);
    return record ? record->id : 0;
}

}  // namespace

std::string RecordingRenderer::FormatMatrix(const MATRIX& m)
{
    char buf[128];
    snprintf(buf, sizeof buf, "[%d %d %d | %d %d %d]", m._11, m._12, m._13, m._21, m._22, m._23);
    return buf;
}

std::string RecordingRenderer::FormatColor(const COLOR& c)
{
    char buf[128];
    snprintf(buf, sizeof buf, "[%d %d %d %d | %d %d %d %d]", c.r0, c.g0, c.b0, c.a0, c.r1, c.g1, c.b1, c.a1);
    return buf;
}

void RecordingRenderer::Record(std::string line)
{
    // Counted before the recording test, so the count is the same whether or not the text is kept.
    ++m_count;
    if (m_recording) m_calls.push_back(std::move(line));
}

std::vector<std::string> RecordingRenderer::Take()
{
    std::vector<std::string> calls;
    // The swap leaves m_calls empty, so the next Take returns only what was recorded in between.
    calls.swap(m_calls);
    return calls;
}

const RecordingRenderer::BitmapRecord* RecordingRenderer::Find(Bitmap bitmap) const
{
    // The handle serves purely as a lookup key and is not dereferenced, so a freed or foreign one
    // gives null.
    const auto it = m_bitmaps.find(static_cast<const BitmapRecord*>(bitmap));
    return it == m_bitmaps.end() ? nullptr : it->second.get();
}

Bitmap RecordingRenderer::CreateBitmap(int width, int height, int plttNum, void* srcData, int srcBytes, void* alpha,
                                       int alphaBytes, u8 flag)
{
    auto record = std::make_unique<BitmapRecord>();
    record->id = m_nextId++;
    record->width = width;
    record->height = height;
    record->plttNum = plttNum;
    record->flag = flag;
    // The pixels are copied, so the caller may release its buffers after the call.
    if (srcData && srcBytes > 0) record->data.assign(static_cast<u8*>(srcData), static_cast<u8*>(srcData) + srcBytes);
    if (alpha && alphaBytes > 0) record->alpha.assign(static_cast<u8*>(alpha), static_cast<u8*>(alpha) + alphaBytes);
    char buf[160];
    snprintf(buf, sizeof buf, "CreateBitmap #%d %dx%d pltt %d flag %d bytes %d alpha %d", record->id, width, height, plttNum,
             flag, srcBytes, alphaBytes);
    Record(buf);
    // Taken before the move below, which leaves record null. The object itself does not move, so
    // the handle stays valid until FreeBitmap.
    BitmapRecord* handle = record.get();
    m_bitmaps[handle] = std::move(record);
    return handle;
}

void RecordingRenderer::FreeBitmap(Bitmap bitmap)
{
    // Written before the erase, while the id can still be found.
    Record("FreeBitmap #" + std::to_string(Id(this, bitmap)));
    m_bitmaps.erase(static_cast<const BitmapRecord*>(bitmap));
}

void RecordingRenderer::DrawBitmap(Bitmap bitmap, const MATRIX& m, const COLOR& cx)
{
    ++m_draws;
    // With recording off the text is not built at all; the count is raised here instead, matching
    // what Record would do.
    if (!m_recording) {
        ++m_count;
        return;
    }
    Record("DrawBitmap #" + std::to_string(Id(this, bitmap)) + " " + FormatMatrix(m) + " " + FormatColor(cx));
}

void RecordingRenderer::SetBackgroundColor(const RGBA& c)
{
    char buf[64];
    snprintf(buf, sizeof buf, "SetBackgroundColor %02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    Record(buf);
}

void RecordingRenderer::SetBlendMode(const std::string& mode)
{
    if (!m_recording) {
        ++m_count;
        return;
    }
    Record("SetBlendMode " + mode);
}

void RecordingRenderer::Begin() { Record("Begin"); }
void RecordingRenderer::End() { Record("End"); }
void RecordingRenderer::BeginLayer() { Record("BeginLayer"); }
void RecordingRenderer::EndLayer() { Record("EndLayer"); }

int RecordingRenderer::GetBitmapHeight(Bitmap bitmap)
{
    const BitmapRecord* record = Find(bitmap);
    return record ? record->height : -1;
}

int RecordingRenderer::GetBitmapWidth(Bitmap bitmap)
{
    const BitmapRecord* record = Find(bitmap);
    return record ? record->width : -1;
}

bool RecordingRenderer::SetTextFont(const char* utf8Face, int height, int weight)
{
    Record("SetTextFont \"" + std::string(utf8Face ? utf8Face : "") + "\" " + std::to_string(height) + " " +
           std::to_string(weight));
    return true;
}

int RecordingRenderer::DrawTextUTF8(const char* text, const MATRIX& m, const COLOR& cx)
{
    ++m_draws;
    Record("DrawText \"" + std::string(text ? text : "") + "\" " + FormatMatrix(m) + " " + FormatColor(cx));
    // The result is a length in bytes, not characters: a two-byte UTF-8 letter counts as 2.
    return text ? int(strlen(text)) : 0;
}

void RecordingRenderer::UpdateFrame() { Record("UpdateFrame"); }

// ---- scripted input ------------------------------------------------------------------------

const InputState& ScriptedInput::At(int frame) const
{
    static const InputState s_none;
    // Finds the first entry after the frame, then steps back one, so a state lasts until the next
    // entry. With entries at 0 and 10, frame 7 gets the first and frame 10 the second; a frame
    // before the first entry gets the empty state.
    auto it = m_script.upper_bound(frame);
    if (it == m_script.begin()) return s_none;
    return (--it)->second;
}

bool ScriptedInput::IsPushKey(u8 keyCode)
{
    const std::vector<u8>& keys = Current().keys;
    return std::find(keys.begin(), keys.end(), keyCode) != keys.end();
}

u16 ScriptedInput::GetPointingEvent(const RECT16& box)
{
    const InputState& now = Current();
    // Press and release are changes against the previous frame: a button down in frames 5 and 6
    // but not 4 gives POINT_PRESS in 5 only, and POINT_DOWN in both.
    const InputState& before = At(m_frame - 1);
    u16 bits = now.button ? POINT_DOWN : POINT_UP;
    // All four edges belong to the box: with minX 10 and maxX 20, both 10 and 20 are inside.
    if (now.x >= box.minX && now.x <= box.maxX && now.y >= box.minY && now.y <= box.maxY) bits |= POINT_INSIDE;
    if (now.button && !before.button) bits |= POINT_PRESS;
    if (!now.button && before.button) bits |= POINT_RELEASE;
    if (now.x == before.x && now.y == before.y) bits |= POINT_STILL;
    return bits;
}

bool ScriptedInput::Parse(const std::string& text, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string word;
        // Blank and comment-only lines are passed over but still counted, so error messages match
        // the text's own line numbers.
        if (!(words >> word)) continue;
        char* end = nullptr;
        const long frame = strtol(word.c_str(), &end, 10);
        // The whole word must be a number: "12a" is refused, as is a negative frame.
        if (*end || frame < 0) {
            error = "line " + std::to_string(lineNo) + ": a frame number first";
            return false;
        }
        // A new line starts from a fresh state and inherits nothing, so a key held across several
        // entries has to be repeated in each.
        InputState state;
        while (words >> word) {
            if (word == "key") {
                int k;
                if (!(words >> k)) {
                    error = "line " + std::to_string(lineNo) + ": key needs a code";
                    return false;
                }
                state.keys.push_back(u8(k));
            } else if (word == "pointer") {
                int x, y;
                if (!(words >> x >> y)) {
                    error = "line " + std::to_string(lineNo) + ": pointer needs X Y";
                    return false;
                }
                state.x = u16(x);
                state.y = u16(y);
            } else if (word == "down") {
                state.button = true;
            } else {
                error = "line " + std::to_string(lineNo) + ": unknown '" + word + "'";
                return false;
            }
        }
        // Stored line by line: when a later line fails, the entries before it have already been
        // set.
        Set(int(frame), state);
    }
    return true;
}

}  // namespace zel
