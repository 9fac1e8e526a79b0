// The heads-up display's layouts. Gauges and panels are solid bars (small
// one-colour textures scaled) and texts bound to layout variables; their
// scripts read the game through the display's host functions ("player",
// "hitpoint", "ammons", "timer", "rankscore" ...). Looping layouts run their
// script on frame 0 and jump back from frame 1, so they never end; marks and
// panels have a fixed length and end. Everything lies within the wide
// screen's 1360 x 768 sprite space; full-screen layouts ask "screenMode" and
// lay out for 640 x 480 in the 4:3 class.
// Sections: [builder] [gauges] [marks] [invitation, continue, game over]
//           [results] [name entry and ranking] [others] [files]
#include "MkfsHud.h"

#include "DdsWriter.h"
#include "ZelDesc.h"
#include "ZelWriter.h"

#include <cstdio>
#include <fstream>

namespace {

// ---- [builder] ----------------------------------------------------------------

constexpr int kTexel = 16;

std::string SolidHex(uint32_t argb)
{
    dds::Layout layout;
    layout.format = dds::kARGB8888;
    layout.width = layout.height = kTexel;
    dds::Image image = dds::Write(layout);
    const dds::LevelRef& level = image.levels[0];
    for (size_t i = 0; i < level.bytes; i += 4) {
        image.bytes[level.offset + i + 0] = uint8_t(argb);
        image.bytes[level.offset + i + 1] = uint8_t(argb >> 8);
        image.bytes[level.offset + i + 2] = uint8_t(argb >> 16);
        image.bytes[level.offset + i + 3] = uint8_t(argb >> 24);
    }
    return zelw::zelw_Hex(image.bytes);
}

std::string N(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Script pieces: each leaves one value on the stack.
std::string Num(double v) { return "push " + N(v) + "\n"; }
std::string Var(const std::string& name) { return "push \"" + name + "\"\ngetvariable\n"; }
// A host function; arguments given first to last.
std::string Call(const std::string& fn, std::initializer_list<std::string> args = {})
{
    std::string s;
    for (auto it = std::rbegin(args); it != std::rend(args); ++it) s += *it;
    return s + "push " + std::to_string(args.size()) + ", \"" + fn + "\"\ncallfunction\n";
}
std::string Player() { return Call("player"); }
std::string Op(const std::string& a, const std::string& b, const char* op) { return a + b + op + "\n"; }
// Statements.
// The layout's own variable (a plain setvariable of a new name would land
// in the player's global list, shared by every layout).
std::string Set(const std::string& name, const std::string& value) { return "push \"" + name + "\"\n" + value + "definelocal\n"; }
std::string SetMember(const std::string& inst, const char* prop, const std::string& value)
{
    return Var(inst) + "push \"" + prop + "\"\n" + value + "setmember\n";
}
std::string Drop(const std::string& value) { return value + "pop\n"; }

class Layout {
public:
    Layout() { d_ = "size 1360 768\nrate 60\n"; }

    // A solid w x h box of one colour (0xAARRGGBB) as a sprite whose origin is
    // its top-left corner, so that _xscale shortens it from the right.
    void Box(const std::string& name, uint32_t argb, double x, double y, double w, double h)
    {
        const int tex = id_++, shape = id_++, sprite = id_++;
        d_ += "d3d " + std::to_string(tex) + " 16 16 " + SolidHex(argb) + "\n";
        d_ += "shape " + std::to_string(shape) + " bitmap " + std::to_string(tex) + " 16 16\n";
        d_ += "sprite " + std::to_string(sprite) + "\n  place 1 char " + std::to_string(shape) + " scale " +
              N(w / kTexel) + " " + N(h / kTexel) + "\n  frame\nendsprite\n";
        d_ += "place " + std::to_string(depth_++) + " char " + std::to_string(sprite) + " name " + name + " at " +
              N(x) + " " + N(y) + "\n";
    }
    // A text bound to a layout variable (empty var: fixed text), rrggbbaa.
    void Text(const std::string& name, const std::string& var, const std::string& text, double x, double y,
              uint32_t rgba = 0xFFFFFFFFu)
    {
        const int edit = id_++;
        char colour[9];
        std::snprintf(colour, sizeof colour, "%08x", unsigned(rgba));
        d_ += "edittext " + std::to_string(edit) + " color " + colour + (var.empty() ? "" : " var " + var) +
              " text \"" + text + "\" box 0 0 600 40\n";
        d_ += "place " + std::to_string(depth_++) + " char " + std::to_string(edit) + " name " + name + " at " + N(x) +
              " " + N(y) + "\n";
    }
    // A text that scripts can move: the player publishes the names of
    // sprites only, so the text goes inside a sprite of its own placed under
    // `name`. Its variable belongs to that sprite: scripts set it through
    // the name (SetMember(name, var, value)), like its _x and _y.
    void Label(const std::string& name, const std::string& var, const std::string& text, double x, double y,
               uint32_t rgba = 0xFFFFFFFFu)
    {
        const int edit = id_++, sprite = id_++;
        char colour[9];
        std::snprintf(colour, sizeof colour, "%08x", unsigned(rgba));
        d_ += "edittext " + std::to_string(edit) + " color " + colour + (var.empty() ? "" : " var " + var) +
              " text \"" + text + "\" box 0 0 600 40\n";
        d_ += "sprite " + std::to_string(sprite) + "\n  place 1 char " + std::to_string(edit) + "\n  frame\nendsprite\n";
        d_ += "place " + std::to_string(depth_++) + " char " + std::to_string(sprite) + " name " + name + " at " +
              N(x) + " " + N(y) + "\n";
    }
    // A looping layout: script runs every play, never ends.
    std::string Loop(const std::string& script)
    {
        return d_ + "actions\n" + script + "end\nframe\nactions\n  gotoframe 0\nend\nframe\n";
    }
    // A layout of `frames` frames running script every play, then ending.
    std::string Timed(const std::string& script, int frames)
    {
        std::string d = d_;
        for (int f = 0; f < frames; ++f) d += (script.empty() ? "" : "actions\n" + script + "end\n") + "frame\n";
        return d;
    }
    // A layout of `frames` frames running script on its first play only.
    std::string Once(const std::string& script, int frames)
    {
        std::string d = d_ + (script.empty() ? "" : "actions\n" + script + "end\n");
        for (int f = 0; f < frames; ++f) d += "frame\n";
        return d;
    }
    std::string& Raw() { return d_; }

private:
    std::string d_;
    int id_ = 1;
    int depth_ = 1;
};

// if (cond) { body }: cond leaves a value on the stack.
int s_label = 0;
std::string If(const std::string& cond, const std::string& body)
{
    const std::string skip = "l" + std::to_string(s_label++);
    return cond + "not\nif " + skip + "\n" + body + skip + ":\n";
}

// The full-screen layouts' two screens: the wide class's 1360 x 768 sprite
// space in the caption font (16 pixels a letter), and the 4:3 class's
// 640 x 480 in its smaller caption font (11 a letter). Texts keep their
// size when a layout is scaled, so their places are worked out per screen.
struct Screen {
    double width, height, letter;
};
constexpr Screen kWide{1360, 768, 16}, kVga{640, 480, 11};
std::string IsVga() { return Op(Call("screenMode"), Num(1), "equals"); }
// The x that centres a text of `letters` letters on the screen.
double CentreX(const Screen& screen, size_t letters) { return (screen.width - double(letters) * screen.letter) / 2; }
// Moves a label (Layout::Label) to (x, y).
std::string MoveTo(const std::string& label, double x, double y)
{
    return SetMember(label, "_x", Num(x)) + SetMember(label, "_y", Num(y));
}
// Shows `text` in a label, centred across the screen at the height y of
// the wide screen or vgaY of the 4:3 one.
std::string ShowCentred(const std::string& label, const std::string& var, const std::string& text, double y, double vgaY)
{
    return SetMember(label, var.c_str(), "push \"" + text + "\"\n") + MoveTo(label, CentreX(kWide, text.size()), y) +
           If(IsVga(), MoveTo(label, CentreX(kVga, text.size()), vgaY));
}

// ---- [gauges] -----------------------------------------------------------------

// A horizontal bar, 200 units at full: narrow enough for player 2's side.
std::string Bar(const char* title, uint32_t argb, const std::string& percent)
{
    Layout l;
    l.Box("frame", 0xC0101010u, 0, 0, 220, 44);
    l.Box("bar", argb, 10, 10, 200, 24);
    l.Text("title", "", title, 10, -30);
    return l.Loop(SetMember("bar", "_xscale", percent));
}

std::string LifeGauge() { return Bar("LIFE", 0xFF30D040u, Op(Call("hitpoint", {Player()}), Num(10), "multiply")); }
std::string RageGauge() { return Bar("RAGE", 0xFFE04020u, Call("angrypoint", {Player()})); }

// A column of the magazine below the rage gauge (which shares its place),
// shortening from its foot as rounds go; clear of the rage gauge at the wide
// class's scale and of player 2's life gauge at the 4:3 one's.
std::string Bullets()
{
    Layout l;
    l.Box("frame", 0xC0101010u, 0, 60, 40, 80);
    l.Box("bar", 0xFFF0D020u, 5, 65, 30, 70);
    const std::string ammo = Call("ammons", {Player()});
    // The host's magazine size (18) is smaller than the players' (30): a
    // fuller magazine shows the bar full, inside its frame.
    return l.Loop(Set("pc", Op(Op(ammo, Num(100), "multiply"), Call("max_ammons", {Player()}), "divide")) +
                  If(Op(Var("pc"), Num(100), "greater"), Set("pc", Num(100))) + SetMember("bar", "_yscale", Var("pc")) +
                  Set("ammo", ammo));
}

// "get_m" starts the award: the count shows for 60 plays, then the layout
// reports the animation's end.
std::string Medal()
{
    Layout l;
    l.Box("icon", 0xFFFFD700u, 20, 20, 40, 40);
    l.Text("count", "shown", "", 70, 24);
    const std::string running = Op(Var("get_m"), Num(0), "greater");
    std::string s = If(running, Set("t", Op(Var("t"), Num(1), "add")) + Set("shown", Var("get_m")) +
                                    If(Op(Var("t"), Num(60), "greater"),
                                       Drop(Call("endMedalAnim", {Player()})) + Set("get_m", Num(0)) + Set("t", Num(0)) +
                                           Set("shown", "push \"\"\n")));
    return l.Loop(s);
}

std::string FineShot()
{
    // Under the life gauge and no wider than the 60 units player 2's
    // place leaves it at the screen's right edge.
    Layout l;
    l.Box("flash", 0xFF40A0FFu, 0, 46, 60, 40);
    l.Text("count", "c", "", 8, 50);
    return l.Timed(Set("c", Call("combo", {Player()})), 45);
}

std::string Score()
{
    Layout l;
    l.Text("score", "s", "0", 0, 0);
    return l.Loop(Set("s", Call("playingScore", {Player()})));
}

// ---- [marks] ------------------------------------------------------------------

std::string ReloadMark()
{
    Layout l;
    l.Box("mark", 0xFFFF2020u, -60, -20, 120, 40);
    l.Text("text", "", "RELOAD", -40, -14);
    return l.Timed(SetMember("mark", "_alpha", Op(Op(Call("reloading", {Player()}), Num(50), "multiply"), Num(50), "add")), 30);
}

// "noDamage" 1 shows the guarded variant.
std::string DamageMark(bool guarded)
{
    Layout l;
    l.Box("mark", guarded ? 0xFF2080FFu : 0xFFFF0000u, -120, -60, 240, 120);
    l.Text("text", "", guarded ? "GUARD" : "DAMAGE", -40, -14);
    std::string s;
    if (!guarded) s = If(Op(Var("noDamage"), Num(1), "equals"), SetMember("mark", "_alpha", Num(40)));
    return l.Once(s, 20);
}

// Placed at half size (a quarter in the 4:3 class), with texts of full size:
// the panel is wide enough for the wide screen's text at half size and for
// the 4:3 class's shorter one at a quarter. There the table puts it over the
// gauges and the coin notice: it stands 110 pixels higher, above the rage
// gauge's label.
std::string Tutorial()
{
    Layout l;
    l.Box("panel", 0xE0202060u, 0, 0, 1020, 80);
    l.Label("text", "msg", "", 20, 24);
    return l.Timed(SetMember("text", "msg", "push \"RAGE FULL! HOLD THE SIDE BUTTON\"\n") +
                       If(IsVga(), SetMember("text", "msg", "push \"RAGE FULL! SIDE BUTTON\"\n") +
                                       SetMember("panel", "_y", Num(-440)) + SetMember("text", "_y", Num(-440 + 24))),
                   120);
}

// Half size in the 4:3 class: wide enough there for 12 letters.
std::string ItemGet()
{
    Layout l;
    l.Box("panel", 0xE0204020u, 0, 0, 300, 44);
    l.Text("text", "item", "", 10, 10);
    const char* const names[5] = {"LIFE UP", "LIFE +1", "HAIRBAND", "GOLD MEDAL", "SILVER MEDAL"};
    std::string s;
    for (int k = 0; k < 5; ++k) s += If(Op(Var("select"), Num(k), "equals"), Set("item", "push \"" + std::string(names[k]) + "\"\n"));
    return l.Once(s, 40);
}

// ---- [invitation, continue, game over] ----------------------------------------

// The credit line into `var` for a cost index (0 a start, 1 a continue):
// "CREDIT n", and " OF c" while the n credits are short of the cost c;
// "FREE PLAY" on free play.
std::string CreditLine(const std::string& var, const std::string& cost)
{
    return Set(var, Op("push \"CREDIT \"\n", Call("credit_count"), "stringadd")) +
           If(Op(Call("credit_status", {cost}), Num(2), "less"),
              Set(var, Op(Op(Var(var), "push \" OF \"\n", "stringadd"), Call("credit_rate", {cost}), "stringadd"))) +
           If(Op(Call("freeplay"), Num(1), "equals"), Set(var, "push \"FREE PLAY\"\n"));
}

// "cont_flg" 1: the continue variant. "PRESS START" once the credits pay
// for it, "INSERT COIN" before.
std::string Invite()
{
    Layout l;
    // An underline rather than a box: the texts keep their size in the 4:3
    // class while the layout is halved, and a box would cover them. The
    // credits go on a line of their own; the text manager prints a frame's
    // texts in one colour, so both are white.
    l.Box("panel", 0xFF606060u, -200, 22, 400, 6);
    l.Label("text", "msg", "PRESS START", 0, 0);
    l.Label("credit", "cr", "", 0, 0);
    const std::string cont = Op(Var("cont_flg"), Num(1), "equals");
    const std::string shortOf = Op(Call("credit_status", {Var("cost")}), Num(2), "less");
    // Each text centred over the underline in the font it is printed in: the
    // caption font in a play, the attract loop's title font where nobody is
    // in play; the layout is halved in the 4:3 class. The title font's taller
    // line stands higher, clear of the underline. "PRESS START" and "INSERT
    // COIN" are as long; the credit line is "CREDIT n" (a letter more past 9
    // credits), with " OF c" while short, or "FREE PLAY".
    const auto place = [&](double wide, double vga, double y) {
        const auto at = [&](double advance, double scale) {
            const double half = advance / 2 / scale;   // half a letter, in the layout's units
            return SetMember("text", "_x", Num(-11 * half)) + If(cont, SetMember("text", "_x", Num(-21 * half))) +
                   SetMember("text", "_y", Num(y)) + SetMember("credit", "_y", Num(36)) +
                   SetMember("credit", "_x", Op(Var("letters"), Num(-half), "multiply"));
        };
        return If(IsVga(), at(vga, 0.5)) + If(IsVga() + "not\n", at(wide, 1));
    };
    const std::string attract = Op(Call("c_currentplayer"), Num(-1), "equals");
    return l.Loop(Set("cost", Num(0)) + If(cont, Set("cost", Num(1))) + Set("msg", "push \"PRESS START\"\n") +
                  If(shortOf, Set("msg", "push \"INSERT COIN\"\n")) +
                  If(cont, Set("msg", Op("push \"CONTINUE? \"\n", Var("msg"), "stringadd"))) +
                  CreditLine("cr", Var("cost")) + SetMember("text", "msg", Var("msg")) + SetMember("credit", "cr", Var("cr")) +
                  Set("letters", Num(8)) + If(Op(Call("credit_count"), Num(9), "greater"), Set("letters", Num(9))) +
                  If(shortOf, Set("letters", Op(Var("letters"), Num(5), "add"))) +
                  If(Op(Call("freeplay"), Num(1), "equals"), Set("letters", Num(9))) +
                  If(attract + "not\n", place(16, 11, -14)) + If(attract, place(26, 16, -34)));
}

// "player": 0 or 1, the countdown of that player; 2 the game's. Whole
// counts, rounded up: the last count shows 1 until the end.
std::string ContinueS()
{
    Layout l;
    l.Box("panel", 0xC0200000u, -220, -80, 440, 160);
    l.Text("title", "", "CONTINUE?", -80, -60);
    l.Text("count", "t", "", -20, 0, 0xFFFF40FFu);
    return l.Loop(Set("t", Op(Op(Call("timer", {Var("player")}), Num(99), "add"), Num(100), "divide")) +
                  Set("t", "push \"t\"\ngetvariable\ntointeger\n"));
}

std::string ContinueL()
{
    Layout l;
    l.Box("panel", 0xA0000000u, 0, 0, 1360, 768);
    l.Text("title", "", "CONTINUE?", 580, 300);
    l.Text("count", "t", "", 660, 360, 0xFFFF40FFu);
    return l.Loop(Set("t", Op(Op(Call("timer", {Num(2)}), Num(99), "add"), Num(100), "divide")) +
                  Set("t", "push \"t\"\ngetvariable\ntointeger\n"));
}

std::string GameOverS()
{
    Layout l;
    l.Box("panel", 0xC0000000u, -200, -40, 400, 80);
    l.Text("text", "", "GAME OVER", -70, -12, 0xFF4040FFu);
    return l.Timed("", 120);
}

// "cl" 1: the clear variant. The message is centred on either screen.
std::string GameOverL()
{
    Layout l;
    l.Box("panel", 0xD0000000u, 0, 0, 1360, 768);
    l.Label("text", "msg", "", 0, 0, 0xFF4040FFu);
    const std::string frame0 = ShowCentred("text", "msg", "GAME OVER", 360, 220) +
                               If(Op(Var("cl"), Num(1), "equals"), ShowCentred("text", "msg", "CONGRATULATIONS", 360, 220)) +
                               If(IsVga(), SetMember("panel", "_xscale", Num(47)));
    return l.Once(frame0, 180);
}

// ---- [results] ----------------------------------------------------------------

// "text", then the value of `value` (one that leaves a value on the stack).
std::string Labelled(const char* text, const std::string& value) { return Op("push \"" + std::string(text) + "\"\n", value, "stringadd"); }
std::string Then(const std::string& a, const char* text) { return Op(a, "push \"" + std::string(text) + "\"\n", "stringadd"); }
// The grade number 0..5 (best first) as its letter; anything else shows nothing.
std::string GradeLetter(const std::string& grade)
{
    return "push \"SABCDE\"\n" + grade + Num(1) + "stringextract\n";
}

// A player's stage result ("total" false) or total result, once the panel
// has arrived: eight lines of at most 15 letters (what the 4:3 class's
// panel holds). The stage result shows the stage's score, hits, fine shots
// (quick, justice, heroic) and medals, each with the medals its grade gave,
// the stage's rank letter and the bonus life it earns, which the panel
// gives the player once ("addBonus"); the total result the game's figures,
// the rate and its word, and the place the score takes in the ranking,
// none when it takes none.
std::string Result(bool total)
{
    Layout l;
    // The 4:3 class halves the panel but not its texts: its own panel is
    // wider to the right, to hold lines of 15 letters.
    l.Box("panel", 0xE0102040u, -150, 0, 300, 420);
    l.Box("panelVga", 0xE0102040u, -170, 0, 440, 420);
    const char* const vars[8] = {"tt", "sc", "ac", "fs", "md", "rk", "ex", "pl"};
    for (int i = 0; i < 8; ++i) l.Text(std::string("line") + std::to_string(i), vars[i], "", -120, 20 + 45 * i);
    const std::string p = Var("player");
    std::string s;
    if (total) {
        std::string fs = "push \"FINE \"\n";
        for (int k = 0; k < 3; ++k) {
            fs = Op(fs, Call("totalFScount", {p, Num(k)}), "stringadd");
            if (k < 2) fs = Then(fs, "-");
        }
        s = Set("tt", "push \"TOTAL RESULT\"\n") + Set("sc", Labelled("SCORE ", Call("totalScore", {p}))) +
            Set("ac", Then(Labelled("HIT ", Call("totalAccuracy", {p})), "%")) + Set("fs", fs) +
            Set("md", Labelled("MEDALS ", Call("tatalMedal", {p}))) + Set("rk", Labelled("RATE ", Call("torvoRate", {p})));
        const char* const words[6] = {"EXCELLENT", "GREAT", "GOOD", "FAIR", "ROOKIE", "TRY AGAIN"};
        for (int k = 0; k < 6; ++k)
            s += If(Op(Call("SpeechRank", {p}), Num(k), "equals"), Set("ex", "push \"" + std::string(words[k]) + "\"\n"));
        // "totalRank": the place 0..9 the score takes, -1 none.
        s += Set("pl", "push \"\"\n") +
             If(Op(Call("totalRank", {p}), Num(-1), "greater"),
                Set("pl", Labelled("RANK ", Call("totalRank", {p}) + "increment\n")));
    } else {
        const std::string stage = Call("stageNum");
        const auto withMedals = [&](const std::string& line, const char* rank) {
            return Op(Then(line, " +"), Call(rank, {p, stage}), "stringadd");
        };
        std::string fs = "push \"FINE \"\n";
        for (int k = 0; k < 3; ++k) {
            fs = Op(fs, Call("stageFScount", {p, stage, Num(k)}), "stringadd");
            if (k < 2) fs = Then(fs, "-");
        }
        const std::string grade = Call("stageRank", {p, stage});
        s = Set("tt", Then(Labelled("STAGE ", stage + "increment\n"), " CLEAR")) +
            Set("sc", withMedals(Labelled("SCORE ", Call("stageScore", {p, stage})), "stageScoreRank")) +
            Set("ac", withMedals(Then(Labelled("HIT ", Call("stageAccuracy", {p, stage})), "%"), "stageAccuracyRank")) +
            Set("fs", withMedals(fs, "stageFSRank")) + Set("md", Labelled("MEDALS ", Call("stageMedal", {p, stage}))) +
            Set("rk", "push \"\"\n") +
            If(Op(Op(grade, Num(-1), "greater"), Op(grade, Num(6), "less"), "and"), Set("rk", Labelled("RANK ", GradeLetter(grade))));
        // The bonus life of the rank: S two, A one, given once.
        s += Set("ex", "push \"\"\n") + If(Op(grade, Num(0), "equals"), Set("ex", "push \"LIFE +2\"\n")) +
             If(Op(grade, Num(1), "equals"), Set("ex", "push \"LIFE +1\"\n")) +
             If(Op(Var("given"), Num(1), "equals") + "not\n", Drop(Call("addBonus", {p, stage})) + Set("given", Num(1)));
    }
    const std::string vga = SetMember("panel", "_visible", Op(IsVga(), "", "not")) + SetMember("panelVga", "_visible", IsVga());
    // The figures show once the panel has arrived.
    return l.Timed(vga + If(Op(Var("PlayOn"), Num(1), "equals"), s), total ? 210 : 180);
}

std::string ResultBg()
{
    Layout l;
    l.Box("shade", 0x90000010u, 0, 0, 1360, 768);
    // Centred below the result panels (which reach y 464, in 4:3 257), high
    // enough for a 600-line screen too.
    l.Label("title", "msg", "", 0, 0);
    return l.Loop(If(Op(Var("totalOn"), Num(1), "equals"), ShowCentred("title", "msg", "ALL STAGES CLEAR", 520, 420)) +
                  If(Op(Var("totalOn"), Num(1), "equals") + "not\n", ShowCentred("title", "msg", "RESULT", 520, 420)));
}

// ---- [name entry and ranking] -------------------------------------------------
// Each entering player picks letters with the aim (26 columns across the
// screen) and the trigger; after three letters, or when the time is up, the
// initials go to "set_name" (empty positions -1). The layout ends when every
// entering player is done. The letters stand in a row, each centred on its
// column; a bar in the player's colour marks the letter under his aim,
// player 1's below the row and player 2's above it.

// The display places the name entry at scale 1 in the wide class and 0.47 in
// the 4:3 one; its texts keep the caption font's size, its boxes scale.
struct EntryScreen {
    Screen screen;
    double scale, line;   // layout units to sprite pixels; the caption font's line
};
constexpr EntryScreen kEntryWide{kWide, 1, 26}, kEntryVga{kVga, 0.47, 18};
constexpr double kEntryRowY = 300;                    // the letters' row, in layout units
constexpr double kEntryMarkW = 22, kEntryMarkH = 6;   // the marks as built (wide sprite pixels)
constexpr double kEntryMarkGap = 2;                   // sprite pixels between a mark and the row

double EntryPitch(const EntryScreen& e) { return e.screen.width / 26 / e.scale; }
double EntryLetterX(const EntryScreen& e, int k) { return ((k + 0.5) * e.screen.width / 26 - e.screen.letter / 2) / e.scale; }

// The letters and marks placed for one screen; the marks' places along the
// row go to "pitch" and "moff" (a column's left edge to its mark's).
std::string EntryPlace(const EntryScreen& e)
{
    const double markW = e.screen.letter + 6, markH = e.scale == 1 ? kEntryMarkH : 4;   // sprite pixels
    std::string s = Set("pitch", Num(EntryPitch(e))) + Set("moff", Num((EntryPitch(e) - markW / e.scale) / 2));
    for (const char* m : {"m0", "m1"}) {
        s += SetMember(m, "_xscale", Num(100 * markW / e.scale / kEntryMarkW)) +
             SetMember(m, "_yscale", Num(100 * markH / e.scale / kEntryMarkH));
    }
    s += SetMember("m0", "_y", Num(kEntryRowY + (e.line + kEntryMarkGap) / e.scale)) +
         SetMember("m1", "_y", Num(kEntryRowY - (kEntryMarkGap + markH) / e.scale));
    for (int k = 0; k < 26; ++k) s += MoveTo("ltr" + std::to_string(k), EntryLetterX(e, k), kEntryRowY);
    return s;
}

std::string NameEntry()
{
    Layout l;
    l.Box("shade", 0xC0000000u, 0, 0, 1360, 768);
    l.Text("title", "", "ENTER YOUR INITIALS", 520, 120);
    l.Text("p0", "n0", "", 300, 400, 0x40FF40FFu);
    l.Text("p1", "n1", "", 900, 400, 0x4080FFFFu);
    l.Text("timer", "left", "", 660, 200);
    l.Box("m0", 0xFF40FF40u, 0, 0, kEntryMarkW, kEntryMarkH);
    l.Box("m1", 0xFF4080FFu, 0, 0, kEntryMarkW, kEntryMarkH);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Placed by the script (EntryPlace) for the screen.
    for (int k = 0; k < 26; ++k) l.Label("ltr" + std::to_string(k), "", alphabet.substr(size_t(k), 1), 0, 0);
    std::string s;
    // "player": -1 nobody, 0, 1, 2 both; done<p> set for players who do not enter.
    s += If(Op(Var("init"), Num(0), "equals"),
            Set("init", Num(1)) + Set("time", Num(1200)) + Set("k0", Num(0)) + Set("k1", Num(0)) +
                // The aim comes in the screen's sprite units: 640 wide in the 4:3 class.
                Set("width", Num(1360)) + If(IsVga(), Set("width", Num(640))) + EntryPlace(kEntryWide) +
                If(IsVga(), EntryPlace(kEntryVga)) + Set("done0", Num(1)) + Set("done1", Num(1)) +
                If(Op(Op(Var("player"), Num(0), "equals"), Op(Var("player"), Num(2), "equals"), "or"), Set("done0", Num(0))) +
                If(Op(Op(Var("player"), Num(1), "equals"), Op(Var("player"), Num(2), "equals"), "or"), Set("done1", Num(0))));
    s += Set("time", Op(Var("time"), Num(1), "subtract"));
    s += Set("left", Op(Var("time"), Num(60), "divide")) + Set("left", "push \"left\"\ngetvariable\ntointeger\n");
    for (int p = 0; p < 2; ++p) {
        const std::string P = std::to_string(p);
        const std::string k = "k" + P, done = "done" + P;
        std::string entering;
        // The letter under the aim; the screen's right edge is Z's.
        entering += Set("x" + P, Call("shotPos", {Num(p), Num(0)}));
        entering += Set("c" + P, Op(Op(Var("x" + P), Num(26), "multiply"), Var("width"), "divide"));
        entering += Set("c" + P, "push \"c" + P + "\"\ngetvariable\ntointeger\n");
        entering += If(Op(Var("c" + P), Num(25), "greater"), Set("c" + P, Num(25)));
        std::string pick;
        for (int slot = 0; slot < 3; ++slot)
            pick += If(Op(Var(k), Num(slot), "equals"), Set("l" + P + std::to_string(slot), Var("c" + P)));
        pick += Set("n" + P, Op(Var("n" + P), "push \"" + alphabet + "\"\n" + Var("c" + P) + Num(1) + "stringextract\n",
                                "stringadd"));
        pick += Set(k, Op(Var(k), Num(1), "add"));
        entering += If(Op(Call("triggar", {Num(p)}), Op(Op(Var("x" + P), Num(0), "less"), "", "not"), "and"), pick);
        // Three letters, or the time is up: the initials go to the game.
        std::string finish;
        for (int slot = 0; slot < 3; ++slot)
            finish += If(Op(Var(k), Num(slot), "greater") + "not\n", Set("l" + P + std::to_string(slot), Num(-1)));
        finish += Drop(Call("set_name", {Num(p), Var("l" + P + "0"), Var("l" + P + "1"), Var("l" + P + "2")}));
        finish += Set(done, Num(1));
        entering += If(Op(Op(Var(k), Num(2), "greater"), Op(Var("time"), Num(1), "less"), "or"), finish);
        s += If(Op(Var(done), Num(0), "equals"), entering);
        // The mark, while the player still enters and aims at the screen.
        const std::string m = "m" + P;
        s += SetMember(m, "_visible", Num(0)) +
             If(Op(Op(Var(done), Num(0), "equals"), Op(Op(Var("x" + P), Num(0), "less"), "", "not"), "and"),
                SetMember(m, "_x", Op(Op(Var("c" + P), Var("pitch"), "multiply"), Var("moff"), "add")) +
                    SetMember(m, "_visible", Num(1)));
    }
    s += If(Op(Op(Var("done0"), Num(1), "equals"), Op(Var("done1"), Num(1), "equals"), "and"), "gotoframe 2\n");
    std::string d = l.Raw();
    d += "actions\n" + s + "end\nframe\nactions\n  gotoframe 0\nend\nframe\nframe\n";
    return d;
}

// The ten rows of the ranking table, above the invitation at the bottom;
// "p1" and "p2" mark the rows the last game's players took.
std::string Ranking()
{
    Layout l;
    l.Box("shade", 0xFF101830u, 0, 0, 1360, 768);
    // The marks wait off screen (hidden) until a position moves them.
    l.Box("mark0", 0xFF306030u, 360, 0, 640, 44);
    l.Box("mark1", 0xFF303060u, 360, 0, 640, 44);
    l.Text("title", "", "BEST PLAYERS", 560, 40);
    std::string s = SetMember("mark0", "_visible", Num(0)) + SetMember("mark1", "_visible", Num(0));
    for (int r = 0; r < 10; ++r) {
        const std::string R = std::to_string(r);
        l.Text("row" + R, "row" + R, "", 400, 96 + 52 * r);
        // Under each row a bar as long as its score against the best.
        l.Box("bar" + R, 0xFFC0A040u, 400, 126 + 52 * r, 560, 6);
        s += SetMember("bar" + R, "_xscale",
                       Op(Op(Call("rankscore", {Num(r)}), Num(100), "multiply"), Call("rankscore", {Num(0)}), "divide"));
        std::string name;
        for (int k = 0; k < 3; ++k) {
            // Letters 0..25, taken from the alphabet (the player has no
            // character conversion); anything else shows as '.'.
            const std::string code = Call("rankname", {Num(r), Num(k)});
            name += Set("ch", "push \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"\n" + code + Num(1) + "stringextract\n") +
                    If(Op(Op(Call("rankname", {Num(r), Num(k)}), Num(0), "less"), Op(Call("rankname", {Num(r), Num(k)}), Num(25), "greater"), "or"),
                       Set("ch", "push \".\"\n")) +
                    Set("nm", Op(Var("nm"), Var("ch"), "stringadd"));
        }
        s += Set("nm", "push \"\"\n") + name;
        s += Set("row" + R, Op(Op(Op(Num(r + 1), "push \"  \"\n", "stringadd"), Var("nm"), "stringadd"),
                               Op("push \"  \"\n", Call("rankscore", {Num(r)}), "stringadd"), "stringadd"));
    }
    s += If(Op(Var("p1"), Num(-1), "greater"), SetMember("mark0", "_y", Op(Op(Var("p1"), Num(52), "multiply"), Num(88), "add")) +
                                                   SetMember("mark0", "_visible", Num(1)));
    s += If(Op(Var("p2"), Num(-1), "greater"), SetMember("mark1", "_y", Op(Op(Var("p2"), Num(52), "multiply"), Num(88), "add")) +
                                                   SetMember("mark1", "_visible", Num(1)));
    return l.Once(s, 420);
}

// ---- [others] -----------------------------------------------------------------

std::string CoinNotice()
{
    Layout l;
    l.Box("panel", 0xE0000000u, -160, -24, 320, 48);
    l.Text("text", "cr", "", -120, -12, 0xFFFF80FFu);
    // A coin in play: what a join costs, or a continue while one is waited for.
    return l.Timed(Set("cost", Call("continueplayer")) + CreditLine("cr", Var("cost")), 90);
}

// The attack marker: a ring that closes over "maxTime" frames; "fire_flg"
// or "death_flg" ends it at once.
std::string SnipeMark()
{
    Layout l;
    l.Box("ring", 0xC0FF2020u, -40, -40, 80, 80);
    std::string s = Set("t", Op(Var("t"), Num(1), "add"));
    s += SetMember("ring", "_xscale", Op(Num(100), Op(Op(Var("t"), Num(50), "multiply"), Var("maxTime"), "divide"), "subtract"));
    s += SetMember("ring", "_yscale", Op(Num(100), Op(Op(Var("t"), Num(50), "multiply"), Var("maxTime"), "divide"), "subtract"));
    s += If(Op(Op(Op(Var("t"), Var("maxTime"), "less"), "", "not"), Op(Var("fire_flg"), Var("death_flg"), "or"), "or"), "gotoframe 2\n");
    std::string d = l.Raw();
    d += "actions\n" + s + "end\nframe\nactions\n  gotoframe 0\nend\nframe\nframe\n";
    return d;
}

// Shared images: one exported bitmap each, never played.
std::string SharedImages(const char* exportName, uint32_t argb)
{
    std::string d = "size 64 64\n";
    d += "d3d 1 16 16 " + SolidHex(argb) + "\n";
    d += "export 1 \"" + std::string(exportName) + "\"\nframe\n";
    return d;
}

}  // namespace

// ---- [files] ------------------------------------------------------------------

std::vector<MkfsLayout> MkfsHudLayouts()
{
    return {
        {"UI_lifegage.zel", LifeGauge()},
        {"UI_morvengauge.zel", RageGauge()},
        {"UI_bullets.zel", Bullets()},
        {"UI_medal.zel", Medal()},
        {"UI_fineshot.zel", FineShot()},
        {"UI_score.zel", Score()},
        {"UI_reload_mark.zel", ReloadMark()},
        {"UI_damage_mark.zel", DamageMark(false)},
        {"UI_no_damage_mark.zel", DamageMark(true)},
        {"UI_invite_player.zel", Invite()},
        {"UI_continue_S.zel", ContinueS()},
        {"UI_continue_L.zel", ContinueL()},
        {"UI_gameover_S.zel", GameOverS()},
        {"UI_gameover_L.zel", GameOverL()},
        {"UI_result.zel", Result(false)},
        {"UI_total_result.zel", Result(true)},
        {"UI_result_bg.zel", ResultBg()},
        {"UI_tutorial.zel", Tutorial()},
        {"UI_item_get.zel", ItemGet()},
        {"UI_entry_name.zel", NameEntry()},
        {"Advertise_ranking.zel", Ranking()},
        {"UI_credit.zel", CoinNotice()},
        {"UI_snaipe_mark.zel", SnipeMark()},
        {"texture.zel", SharedImages("ui_white", 0xFFFFFFFFu)},
        {"texture2.zel", SharedImages("ui_black", 0xFF000000u)},
        {"texture_jp.zel", SharedImages("ui_logo_jp", 0xFFC02020u)},
        {"texture_eng.zel", SharedImages("ui_logo_eng", 0xFF2020C0u)},
    };
}

bool MkfsWriteHudLayouts(const std::filesystem::path& root)
{
    bool ok = true;
    std::error_code ec;
    std::filesystem::create_directories(root / "zel", ec);
    for (const MkfsLayout& layout : MkfsHudLayouts()) {
        zelw::ZelFile file;
        std::string error;
        if (!zelw::zeldesc_Compile(layout.description, file, error)) {
            std::fprintf(stderr, "mkfs: %s: %s\n", layout.name.c_str(), error.c_str());
            ok = false;
            continue;
        }
        const std::vector<uint8_t> bytes = file.Bytes();
        std::ofstream out(root / "zel" / layout.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "mkfs: cannot write %s\n", (root / "zel" / layout.name).c_str());
            ok = false;
        }
    }
    return ok;
}
