// The widget toolkit driven by synthetic mouse and key events through its
// manager (no GL: nothing is drawn): focus, hit tests, the basic widgets,
// the edit field's editing rules, sliders, the colour editor and its
// conversions, the menus and the page control.
#include "uiColorSlider.h"
#include "uiMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Records the widgets that told it about a change, and its focus changes.
class Listener : public uiCObject {
public:
    uiSint32 getObjectType() const override { return 99; }
    // The sender is stored for each call, duplicates too, so senders.size() counts notifications
    // and not distinct widgets.
    void update(uiCObject* sender) override { senders.push_back(sender); }
    void focusIn() override { ++focusIns; }
    void focusOut() override { ++focusOuts; }
    // The box is off by default, so a listener is hit only when a test sets it. Its edges follow
    // the toolkit's rule of left and bottom outside, right and top inside: (10, 10) hits, (0, 5)
    // does not.
    uiCObject* collision(uiVector2f& p) override { return box && p.x > 0 && p.x <= 10 && p.y > 0 && p.y <= 10 ? this : nullptr; }
    // Plain pointers that are compared or counted; the listener owns none of them.
    std::vector<uiCObject*> senders;
    int  focusIns = 0, focusOuts = 0;
    bool box = false;
};

// Fixture that stands in for the window system: tests feed pointer and key events to the manager
// and then read the widgets' state. Coordinates have y pointing up, and a widget's position is its
// bottom-left corner.
struct Toolkit : ::testing::Test {
    void SetUp() override { manager = uiCManager::create(nullptr); }
    void TearDown() override
    {
        // The focus belongs to the class and not to one manager, so it would carry over into the
        // next test. It is cleared first, while the focused widget still exists, because losing
        // the focus calls that widget: an edit field commits and tells its listeners at that
        // moment.
        uiCManager::setFocusObject(nullptr);
        uiCManager::dispose(&manager);
    }
    // Two events at one point. The press chooses the focus, and the release goes to whatever holds
    // the focus after that, so a click can notify a listener twice.
    void Click(uiSint32 x, uiSint32 y)
    {
        manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, x, y);
        manager->mouse(UI_BUTTON_LEFT, UI_STATE_UP, x, y);
    }
    void Type(const char* s)
    {
        // The step through unsigned char keeps a byte above 127 from being sign-extended into a
        // huge key code. Editing keys such as UI_KEY_ENTER are not sent through here but straight
        // to keyboard().
        for (; *s; ++s) manager->keyboard(uiUint32(static_cast<unsigned char>(*s)));
    }
    // Hands the widget to the manager and returns it with its own type. A null is reported and
    // still returned, so a test that could get one has to assert before using it. The tests do not
    // dispose of what they have added.
    template <class W>
    W* Add(W* w)
    {
        EXPECT_NE(w, nullptr);
        if (w) manager->addObject(w);
        return w;
    }
    uiCManager* manager = nullptr;
    // As a fixture member it is still alive during TearDown, where clearing the focus can still
    // make a field notify it.
    Listener    l;   // outlives the widgets that tell it
};

}  // namespace

// ---- [core] ----------------------------------------------------------------------

TEST(uiCore, NamesAndListsFollowTheirOwnershipRules)
{
    // An empty name and a null name differ: the empty one yields no object, while null yields an
    // object that has no string yet.
    EXPECT_EQ(uiCName::create(""), nullptr);
    uiCName* unnamed = uiCName::create(nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->getString(), nullptr);
    // The setters return 0 for success and 1 for a refusal. A refused string leaves the earlier
    // one in place, which is why "abc" survives the second empty string below.
    EXPECT_EQ(unnamed->setString(""), 1u);
    EXPECT_EQ(unnamed->setString("abc"), 0u);
    EXPECT_EQ(unnamed->setString(""), 1u);
    EXPECT_STREQ(unnamed->getString(), "abc");
    uiCName::dispose(&unnamed);
    EXPECT_EQ(unnamed, nullptr);
    uiCName::dispose(&unnamed);   // null: nothing

    uiCNameArray* names = uiCNameArray::create();
    // The refused empty name takes no slot: two names are counted afterwards and "two" sits at
    // index 1.
    EXPECT_EQ(names->addString(""), 1u);
    EXPECT_EQ(names->addString("one"), 0u);
    EXPECT_EQ(names->addString("two"), 0u);
    EXPECT_EQ(names->getNbName(), 2);
    EXPECT_STREQ(names->getName(1)->getString(), "two");
    uiCNameArray::dispose(&names);

    // The list must not own its entries here. The object is on the stack and is added three times,
    // so an owning list would delete it repeatedly.
    uiCObjectArray* list = uiCObjectArray::create(0);
    Listener a;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(list->add(&a), 0u);
        EXPECT_EQ(list->m_maxList, i);   // a full list grows by exactly one
    }
    uiCObjectArray::dispose(&list);   // not owning: a stays
}

TEST(uiCore, TheUnitSquareHitTestKeepsLeftAndBottomEdgesOutside)
{
    // The unit square is carried through the matrix to cover x 10 to 110 and y 20 to 50.
    // Translating before scaling matters, since each step works in the local frame: the other way
    // round, the offset of 10 would be stretched by the 100.
    uiCPolygon2D square;
    ASSERT_EQ(square.setUnitSquare(), 0u);
    uiCMatrix m;
    m.translate(10, 20, 0);
    m.scale(100, 30, 1);
    const struct {
        float x, y;
        uiBoolean in;
    } cases[] = {{50, 35, 1}, {10, 35, 0}, {110, 35, 1}, {50, 20, 0}, {50, 50, 1}, {110, 50, 1},
                 {10.5f, 20.5f, 1}, {9, 35, 0}, {111, 35, 0}, {50, 51, 0}, {50, 19, 0}};
    // With one edge of each pair outside, boxes that touch do not both claim a point on their
    // common border: x 110 belongs to this square and would be outside one that starts at 110.
    for (const auto& c : cases) {
        const uiVector2f p{c.x, c.y};
        EXPECT_EQ(uiCollision(&m, p, &square), c.in) << c.x << "," << c.y;
    }
}

TEST(uiCore, MatrixRotationsQuaternionsAndLookAtAgree)
{
    const float kPi = 3.14159265f;
    uiCMatrix m;
    m.rotateZ(kPi / 2);
    uiVector3f v;
    m.calcPoint(1, 0, 0, &v);   // rows are the local axes: x goes to y
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 1, 1e-6);
    m.translate(1, 0, 0);   // in the local frame
    // After the quarter turn the local x axis points along the outer y axis, so moving by 1 in x
    // shows up in a31, the y part of the translation row, and a30 stays 0.
    EXPECT_NEAR(m.mtx.a31, 1, 1e-6);
    EXPECT_NEAR(m.mtx.a30, 0, 1e-6);

    // Quaternion round trips through both branches of getQuaternion.
    for (const float angle : {0.3f, 2.9f, kPi}) {
        // The trace of a rotation's 3 x 3 part is 1 + 2 cos(angle): about 2.91 for 0.3, -0.94 for
        // 2.9 and -1 for a half turn. Going over the three axes also makes each diagonal element
        // the largest one in turn.
        for (int axis = 0; axis < 3; ++axis) {
            uiCMatrix r;
            if (axis == 0) r.rotateX(angle);
            if (axis == 1) r.rotateY(angle);
            if (axis == 2) r.rotateZ(angle);
            uiVector4f q;
            r.getQuaternion(&q);
            uiCMatrix back;
            // The matrices are compared and not the quaternions, because q and -q describe the
            // same rotation.
            back.loadQuaternion(&q);
            // Walks the sixteen floats by index from a00, which relies on the matrix members lying
            // in order without gaps.
            for (int k = 0; k < 16; ++k)
                EXPECT_NEAR((&back.mtx.a00)[k], (&r.mtx.a00)[k], 1e-5) << angle << " axis " << axis << " elem " << k;
        }
    }
    uiCMatrix r;
    r.rotateZ(0.2f);   // z, then y, then x
    r.rotateY(0.4f);
    r.rotateX(0.3f);
    uiVector3f rot;
    // The three angles come back only for this order of turns. A matrix built from the same angles
    // in another order would decompose into different values.
    r.getRotation(&rot);
    EXPECT_NEAR(rot.y, 0.4f, 1e-5);
    EXPECT_NEAR(rot.z, 0.2f, 1e-5);
    EXPECT_NEAR(rot.x, 0.3f, 1e-5);
    uiVector3f deg;
    r.getRotationD(&deg);
    EXPECT_NEAR(deg.y, 0.4f * 180 / kPi, 1e-3);

    // Looking from (0, 0, 5) at the origin: the target lies straight ahead on -z.
    uiCMatrix view;
    const uiVector3f eye{0, 0, 5}, target{0, 0, 0};
    view.lookAt(&eye, &target, 0);
    view.calcPoint(0, 0, 0, &v);
    EXPECT_NEAR(v.x, 0, 1e-5);
    EXPECT_NEAR(v.y, 0, 1e-5);
    EXPECT_NEAR(v.z, -5, 1e-5);
    uiCMatrix same;
    // Puts view back to a fresh identity, so that a00 being 1 afterwards shows that the degenerate
    // lookAt changed nothing.
    view = same;
    view.lookAt(&eye, &eye, 0);   // no direction: unchanged, no NaN
    EXPECT_EQ(view.mtx.a00, 1.0f);
}

TEST(uiCore, MatrixProductsTransposesAndResetsFollowTheRowConvention)
{
    // Turns about different axes together with an uneven scale make the product depend on its
    // order, so swapped operands would not slip through the comparison below.
    uiCMatrix a;
    a.rotateX(0.7f);
    a.scale(2, 3, 4);
    a.translate(5, 6, 7);
    uiCMatrix b;
    b.rotateY(-0.4f);
    b.translate(1, -2, 3);
    // b then a: a point through the product equals b's point through a.
    uiCMatrix ab = a;
    // multiMatrix puts its argument in front: ab = a followed by multiMatrix(b) applies b first
    // and a second.
    ab.multiMatrix(&b.mtx);
    uiVector3f viaB, both, direct;
    b.calcPoint(0.5f, -1.5f, 2.0f, &viaB);
    a.calcPoint(viaB.x, viaB.y, viaB.z, &direct);
    ab.calcPoint(0.5f, -1.5f, 2.0f, &both);
    EXPECT_NEAR(both.x, direct.x, 1e-4);
    EXPECT_NEAR(both.y, direct.y, 1e-4);
    EXPECT_NEAR(both.z, direct.z, 1e-4);
    // rotPoint leaves the translation out.
    uiVector3f r;
    // The origin tells the two point functions apart: calcPoint would return ab's translation
    // here, while rotPoint has nothing left to add.
    ab.rotPoint(0, 0, 0, &r);
    EXPECT_EQ(r.x, 0.0f);
    // A rotation's transpose is its inverse; normalising removes the scale.
    uiCMatrix n = a;
    // This must come before the transpose, which inverts only a matrix with unit-length rows. With
    // the scale of 2 left on x, the first diagonal element of the product would be 4 instead of 1.
    n.normalizeRotVector();
    uiCMatrix t = n;
    t.transposeRotVector();
    t.uintTranslate();
    n.uintTranslate();
    uiCMatrix id = n;
    id.multiMatrix(&t.mtx);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR((&id.mtx.a00)[4 * i + j], i == j ? 1.0f : 0.0f, 1e-5);
    uiCMatrix keep = a;
    // Resets the 3 x 3 part to the identity and leaves the translation row alone, as the check
    // against a's a30 shows.
    keep.uintRotate();
    EXPECT_EQ(keep.mtx.a00, 1.0f);
    EXPECT_EQ(keep.mtx.a12, 0.0f);
    EXPECT_EQ(keep.mtx.a30, a.mtx.a30);
    uiMatrix raw{};
    // A value no ordinary transform has in this corner, so finding it again shows that loadMatrix
    // copies the last column as well.
    raw.a33 = 7;
    keep.loadMatrix(&raw);
    EXPECT_EQ(keep.mtx.a33, 7.0f);
    uiVector4f zero{0, 0, 0, 0};
    keep.loadQuaternion(&zero);   // no length: the identity, not NaN
    // The zeroed matrix loaded above had left a00 at 0, so the 1 can only come from
    // loadQuaternion.
    EXPECT_EQ(keep.mtx.a00, 1.0f);
}

TEST(uiCore, TheFontCoversCodes32To126)
{
    EXPECT_EQ(uiCFont::glyph(31), nullptr);
    EXPECT_EQ(uiCFont::glyph(127), nullptr);
    // A glyph is read as twelve bytes, one for each row. Counting rows that are not blank checks
    // that something is drawn without tying the test to the exact shape.
    const unsigned char* a = uiCFont::glyph('A');
    ASSERT_NE(a, nullptr);
    int lit = 0;
    for (int r = 0; r < 12; ++r) lit += a[r] != 0;
    EXPECT_GE(lit, 5);
    for (int r = 0; r < 12; ++r) EXPECT_EQ(uiCFont::glyph(' ')[r], 0);
    // The advance from one character to the next. The pointer positions in the edit field tests
    // and the widths of labels and menus build on it: x 40 lies after four characters.
    EXPECT_EQ(uiCFont::getOffsetX(), 10);
}

TEST_F(Toolkit, APressOnEmptySpaceClearsTheFocusAndAReleaseFollowsThePress)
{
    auto* slider = Add(uiCSlider::create("s", 0, 1));
    slider->setPosition(0, 0);
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 50, 10);
    EXPECT_EQ(uiCManager::getFocusObject(), slider);
    EXPECT_EQ(slider->m_focusEnable, 1u);
    manager->motion(500, 300);   // dragged far off it: it keeps the focus and clamps
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    // The release reaches the slider although the pointer is far outside it, because it goes to
    // the focused widget. Otherwise the slider would stay in its pressed state.
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_UP, 500, 300);
    EXPECT_EQ(slider->m_leftButton, 0u);
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 500, 300);
    // A press, unlike a release, does a new hit test. Finding nothing takes the focus from the
    // slider, which clears its own flag as well.
    EXPECT_EQ(uiCManager::getFocusObject(), nullptr);
    EXPECT_EQ(slider->m_focusEnable, 0u);
}

TEST_F(Toolkit, HiddenAndInactiveWidgetsAreNotHitAndTheFocusIsAskedFirst)
{
    auto* a = new Listener;
    a->box = true;
    a->createObjectName("a");
    manager->addObject(a);
    EXPECT_EQ(manager->collisionObject(5, 5), a);
    // Hiding and deactivating are separate flags, and either one is enough to take the widget out
    // of the hit test.
    a->setHideEnable(1);
    EXPECT_EQ(manager->collisionObject(5, 5), nullptr);
    uiCManager::setFocusObject(a);
    EXPECT_EQ(manager->collisionObject(5, 5), nullptr);   // hidden even as the focus
    a->setHideEnable(0);
    a->setActiveEnable(0);
    EXPECT_EQ(manager->collisionObject(5, 5), nullptr);
    a->setActiveEnable(1);
    // A focus outside the list (an open pop-up) is asked before the list.
    Listener outside;
    outside.box = true;
    uiCManager::setFocusObject(&outside);
    // A change of focus tells the old holder once and the new one once; setting the same object
    // again, below, tells neither.
    EXPECT_EQ(a->focusOuts, 1);
    EXPECT_EQ(manager->collisionObject(5, 5), &outside);
    uiCManager::setFocusObject(&outside);   // the same: nothing
    EXPECT_EQ(outside.focusIns, 1);
    // The focused listener is on the stack, so the focus has to let go of it before this test
    // returns; TearDown would otherwise notify an object that is gone.
    uiCManager::setFocusObject(nullptr);
    EXPECT_EQ(outside.focusOuts, 1);
}

TEST_F(Toolkit, ARightReleaseOverNothingOpensTheClassWidePopupAtThePointer)
{
    const char* items[] = {"One", "Two"};
    uiCPopupMenu* popup = uiCPopupMenu::create("p", 2, items);
    // A second manager beside the fixture's. The pop-up is kept for the whole class, so it is read
    // back through a static call.
    uiCManager* withPopup = uiCManager::create(popup);
    ASSERT_NE(withPopup, nullptr);
    EXPECT_EQ(uiCManager::getPopupMenuObject(), popup);
    withPopup->mouse(UI_BUTTON_RIGHT, UI_STATE_DOWN, 200, 300);   // a press does nothing
    EXPECT_EQ(popup->getDispEnable(), 0u);
    withPopup->mouse(UI_BUTTON_RIGHT, UI_STATE_UP, 200, 300);
    EXPECT_EQ(popup->getDispEnable(), 1u);
    uiSint32 x, y;
    popup->getPosition(x, y);
    EXPECT_EQ(x, 200);
    // The menu hangs below the pointer with its top edge at y 300. Two rows of 16 and a margin of
    // 2 at each end make it 36 high, so its bottom lies at 264.
    EXPECT_EQ(y, 300 - popup->getHeight());
    // Over its second row, a left release chooses it.
    withPopup->passiveMotion(210, y + 2 + 5);
    // Items are numbered from the top while y grows upwards, so a point just above the bottom
    // margin is on the last item, number 1.
    EXPECT_EQ(popup->getCursor(), 1);
    withPopup->mouse(UI_BUTTON_LEFT, UI_STATE_UP, 210, y + 7);
    EXPECT_EQ(popup->getDispEnable(), 0u);
    EXPECT_EQ(popup->getSelectItemNumber(), 1);
    // The manager goes first and the pop-up is freed separately. Afterwards the class-wide pointer
    // must be null, or a later right release would reach a deleted menu.
    uiCManager::dispose(&withPopup);
    uiDispose(&popup);
    EXPECT_EQ(uiCManager::getPopupMenuObject(), nullptr);
}

// ---- [basic widgets] -------------------------------------------------------------

TEST_F(Toolkit, ButtonLabelsAreCutToTheirWidth)
{
    uiCButton* b = uiCButton::create("b");
    char out[256];
    // A width of 100 shows nine characters, not ten: ten of 10 pixels each would fill it to the
    // edge. The width of 5 has no room for one and gives an empty string.
    const struct {
        int width;
        const char* label;
        const char* shown;
    } cases[] = {{100, "ABCDEFGHIJKL", "ABCDEFGHI"}, {100, "ABCDEFGHI", "ABCDEFGHI"}, {100, "AB", "AB"}, {5, "AB", ""}};
    for (const auto& c : cases) {
        b->setWidth(c.width);
        b->setString(c.label);
        b->getDispString(out);
        EXPECT_STREQ(out, c.shown);
    }
    uiDispose(&b);
    EXPECT_EQ(uiCButton::create(""), nullptr);
}

TEST_F(Toolkit, ACallbackButtonCallsItsFunctionOnceOnTheReleaseWherever)
{
    auto* b = Add(uiCButtonCallback::create("b"));
    int calls = 0;
    // The lambda captures nothing, so it converts to a plain function pointer; the counter reaches
    // it through the user pointer.
    b->SetCallbackFunc([](void* n) { ++*static_cast<int*>(n); }, &calls);
    b->setPosition(10, 10);
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 20, 20);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(b->getLeftButtonStatus(), 1u);
    manager->motion(400, 400);
    // The press gave the button the focus, so it still gets this release far outside its box and
    // fires. Leaving the button before letting go does not cancel the call.
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_UP, 400, 400);
    EXPECT_EQ(calls, 1);
    auto* plain = Add(uiCButton::create("plain"));
    plain->addObject(&l);
    plain->setPosition(200, 200);
    Click(210, 210);
    // The plain button notifies its listeners on both events of a click, unlike the callback
    // above, which runs on the release alone.
    EXPECT_EQ(l.senders.size(), 2u);   // the press and the release
}

TEST_F(Toolkit, ACheckBoxTogglesOnPressesOfItsBoxOnly)
{
    auto* c = Add(uiCCheckButton::create("c"));
    // A part made by a composite widget is named after its owner with a suffix; the slider, colour
    // and page widgets below do the same.
    ASSERT_STREQ(c->m_text->getObjectName()->getString(), "cText");
    c->setPosition(100, 100);
    c->addObject(&l);
    Click(130, 105);   // the label
    EXPECT_EQ(c->getValue(), 0u);
    Click(108, 108);
    EXPECT_EQ(c->getValue(), 1u);
    Click(116, 116);   // the box's top-right corner is inside
    EXPECT_EQ(c->getValue(), 0u);
    // One notification for each toggle: the press on the label and the three releases add none.
    EXPECT_EQ(l.senders.size(), 2u);
    // The second argument 0 sets the value without telling the listeners.
    c->setValue(1, 0);
    EXPECT_EQ(l.senders.size(), 2u);
}

TEST_F(Toolkit, ASliderFollowsThePointerAndClampsToItsRange)
{
    // The minimum must lie below the maximum; an equal pair is refused too, as it leaves no range
    // to slide over.
    EXPECT_EQ(uiCSlider::create("s", 1, 1), nullptr);
    EXPECT_EQ(uiCSlider::create("s", 2, 1), nullptr);
    auto* s = Add(uiCSlider::create("s", 10, 20));
    EXPECT_FLOAT_EQ(s->getValue(), 10.0f);   // 0.5 clamped into the range
    s->setPosition(0, 0);
    s->setWidth(106);   // inner width 100 from x 3
    s->addObject(&l);
    // Left of the inner bar: (1 - 3) / 100 is negative and is clamped to the minimum.
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 1, 5);   // the far left of the bar
    EXPECT_FLOAT_EQ(s->getValue(), 10.0f);
    // (53 - 3) / 100 = 0.5 of the range from 10 to 20 gives 15.
    manager->motion(53, 500);   // y is ignored
    EXPECT_FLOAT_EQ(s->getValue(), 15.0f);
    manager->motion(-50, 5);
    EXPECT_FLOAT_EQ(s->getValue(), 10.0f);
    manager->motion(300, 5);
    EXPECT_FLOAT_EQ(s->getValue(), 20.0f);
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_UP, 300, 5);
    manager->passiveMotion(53, 5);
    EXPECT_FLOAT_EQ(s->getValue(), 20.0f);
    // The press and the three drags each notify, even where clamping left the value as it was. The
    // release and the motion without a button do not.
    EXPECT_EQ(l.senders.size(), 4u);
    s->setValue(1e30f, 0);
    EXPECT_FLOAT_EQ(s->getValue(), 20.0f);
    s->setValue(std::nanf(""), 0);
    // NaN fails every comparison, so a plain pair of limit checks would let it through; it has to
    // end up at the minimum.
    EXPECT_FLOAT_EQ(s->getValue(), 10.0f);
    s->setWidth(6);   // no inner bar: a drag cannot divide by zero
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 3, 5);
    EXPECT_FLOAT_EQ(s->getValue(), 10.0f);
}

// ---- [edit field] ----------------------------------------------------------------

TEST(uiTextEdit, ValuesAreClampedAndFormattedForTheType)
{
    uiCTextEdit* i = uiCTextEdit::create("i", UI_TEXTEDIT_INT, 0, 12);
    char out[UI_TEXTEDIT_MAX];
    // Numbers are clamped and then cut towards zero: 13.7 becomes 12 and 7.9 becomes 7. The order
    // matters for 1e30, because converting a float beyond the integer range is undefined. Text
    // that holds no usable number counts as 0.
    const struct {
        const char* in;
        const char* shown;
    } ints[] = {{"13.7", "12"}, {"-3", "0"}, {"7.9", "7"}, {"abc", "0"}, {"nan", "0"}, {"1e30", "12"}};
    for (const auto& c : ints) {
        i->setValue(c.in);
        i->getValue(out);
        EXPECT_STREQ(out, c.shown) << c.in;
    }
    uiDispose(&i);
    uiCTextEdit* f = uiCTextEdit::create("f", UI_TEXTEDIT_FLOAT, -1, 1);
    f->setValue(0.5f);
    EXPECT_STREQ(f->getString(), "0.500000");
    f->setValue("no number");
    EXPECT_STREQ(f->getString(), "0.000000");
    uiDispose(&f);
    // The limits themselves are fitted to the type: for an unsigned field -5 is raised to 0 and
    // 3.7 is cut to 3.
    uiCTextEdit* u = uiCTextEdit::create("u", UI_TEXTEDIT_UINT, -5, 3.7f);
    EXPECT_EQ(u->getMin(), 0.0f);
    EXPECT_EQ(u->getMax(), 3.0f);
    uiDispose(&u);
    // A type outside the known ones is refused on either side, and so is a number field whose
    // minimum exceeds its maximum.
    EXPECT_EQ(uiCTextEdit::create("x", 5, 0, 1), nullptr);
    EXPECT_EQ(uiCTextEdit::create("x", -1, 0, 1), nullptr);
    EXPECT_EQ(uiCTextEdit::create("x", UI_TEXTEDIT_FLOAT, 2, 1), nullptr);
    uiCTextEdit* s = uiCTextEdit::create("s", UI_TEXTEDIT_STRING, 2, 1);   // text ignores the range
    ASSERT_NE(s, nullptr);
    s->setValue(std::string(400, 'x').c_str());   // longer than the buffer: cut
    EXPECT_EQ(std::strlen(s->getString()), size_t(UI_TEXTEDIT_MAX - 1));
    uiDispose(&s);
}

TEST_F(Toolkit, TypingScrollsTheFieldAndDeleteAndBackspaceStopAtTheEnds)
{
    auto* e = Add(uiCTextEdit::create("e", UI_TEXTEDIT_STRING, 0, 0));
    e->setValue("");
    e->setPosition(0, 0);
    Click(3, 5);   // focus and editing
    ASSERT_EQ(e->getEditEnable(), 1u);
    Type("abcde");
    // The text being edited lives in one global state shared by the edit fields, not in the
    // widget. ScrollPos is the first visible character and CursorPos counts from there, so their
    // sum is the cursor's place in the string.
    EXPECT_EQ(g_uiTextEditState.DispStrLen, 5);
    EXPECT_EQ(g_uiTextEditState.ScrollPos, 0);
    Type("f");
    EXPECT_EQ(g_uiTextEditState.ScrollPos, 1);   // a sixth character scrolls by one
    EXPECT_STREQ(g_uiTextEditState.EditString, "abcdef");
    manager->keyboard(UI_KEY_DELETE);   // at the end: nothing
    EXPECT_STREQ(g_uiTextEditState.EditString, "abcdef");
    manager->keyboard(UI_KEY_BACKSPACE);
    EXPECT_STREQ(g_uiTextEditState.EditString, "abcde");
    // More steps than there are characters, so that the surplus ones test the stop at the left
    // end.
    for (int k = 0; k < 10; ++k) manager->keyboard(UI_KEY_LEFT);
    EXPECT_EQ(g_uiTextEditState.ScrollPos + g_uiTextEditState.CursorPos, 0);
    manager->keyboard(UI_KEY_BACKSPACE);   // at the start: nothing
    EXPECT_STREQ(g_uiTextEditState.EditString, "abcde");
    manager->keyboard(UI_KEY_DELETE);
    EXPECT_STREQ(g_uiTextEditState.EditString, "bcde");
    EXPECT_STREQ(e->getString(), "");   // not committed yet
    // Enter copies the working text from the global state into the field; until then getString()
    // returns the old value.
    manager->keyboard(UI_KEY_ENTER);
    EXPECT_STREQ(e->getString(), "bcde");
}

TEST_F(Toolkit, AFreeTextFieldTakesAPathButNoSpaceAndBoundsItsLength)
{
    auto* e = Add(uiCTextEdit::create("e", UI_TEXTEDIT_STRING, 0, 0));
    e->setValue("");
    e->setWidth(300);
    Click(3, 5);
    Type("C:/data_1 \\x");
    manager->keyboard(0x1001);   // cursor up: not a character
    // The low byte of this code is that of 'A', so a handler that cut the key to a byte would type
    // a letter here.
    manager->keyboard(0x41 + 0x100);
    manager->keyboard(UI_KEY_ENTER);
    EXPECT_STREQ(e->getString(), "C:/data_1\\x");
    for (int k = 0; k < 400; ++k) manager->keyboard('z');
    // The buffer holds 255 characters and the terminator; the rest of the 400 keys are dropped.
    EXPECT_EQ(std::strlen(g_uiTextEditState.EditString), size_t(255));
    // At 255 characters a typed one is refused whole: a selection stays too.
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 100, 5);
    // Selects five characters. Typing over a selection would normally replace it, but the length
    // check comes first, so neither the text nor the selection may change.
    manager->motion(50, 5);
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_UP, 50, 5);
    ASSERT_EQ(g_uiTextEditState.SelectEnable, 1);
    manager->keyboard('y');
    EXPECT_EQ(g_uiTextEditState.SelectEnable, 1);
    EXPECT_EQ(std::strlen(g_uiTextEditState.EditString), size_t(255));
    EXPECT_EQ(std::strchr(g_uiTextEditState.EditString, 'y'), nullptr);
    manager->keyboard(UI_KEY_ENTER);
    EXPECT_EQ(std::strlen(e->getString()), size_t(255));
    // Number fields take only their characters.
    auto* n = Add(uiCTextEdit::create("n", UI_TEXTEDIT_UINT, 0, 1000));
    n->setPosition(0, 100);
    Click(3, 105);
    // The click near the left edge puts the cursor before the first character, so repeated Delete
    // empties the field; the surplus presses do nothing.
    for (int k = 0; k < 12; ++k) manager->keyboard(UI_KEY_DELETE);
    Type("-1.5x42");
    manager->keyboard(UI_KEY_ENTER);
    EXPECT_STREQ(n->getString(), "1000");   // "1542" clamped
}

TEST_F(Toolkit, ADraggedSelectionIsReplacedByATypedCharacter)
{
    auto* e = Add(uiCTextEdit::create("e", UI_TEXTEDIT_STRING, 0, 0));
    e->setValue("hello");
    e->setWidth(107);   // ten characters visible
    e->setPosition(0, 0);
    // Press after "hell" (x 40), drag left to after "h" (x 10), release.
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 40, 5);
    manager->motion(10, 5);
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_UP, 10, 5);
    EXPECT_EQ(g_uiTextEditState.SelectEnable, 1);
    // The two ends are stored in ascending order whichever way the pointer was dragged. Characters
    // 1 up to but not including 4 are "ell", so typing X leaves "h", "X", "o".
    EXPECT_EQ(g_uiTextEditState.SelectPosL, 1);
    EXPECT_EQ(g_uiTextEditState.SelectPosR, 4);
    Type("X");
    EXPECT_STREQ(g_uiTextEditState.EditString, "hXo");
    // Left to right, then Delete.
    manager->keyboard(UI_KEY_ENTER);
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 1, 5);   // x 0 is the box's left edge: outside
    manager->motion(21, 5);
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_UP, 21, 5);
    manager->keyboard(UI_KEY_DELETE);
    EXPECT_STREQ(g_uiTextEditState.EditString, "o");
    // After a deletion the cursor stands where the selection began, here at the start.
    EXPECT_EQ(g_uiTextEditState.ScrollPos + g_uiTextEditState.CursorPos, 0);
    // A press and release at the same place leave no selection.
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 10, 5);
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_UP, 10, 5);
    EXPECT_EQ(g_uiTextEditState.SelectEnable, 0);
}

TEST_F(Toolkit, ASelectionInAScrolledFieldKeepsTheViewFilled)
{
    auto* e = Add(uiCTextEdit::create("e", UI_TEXTEDIT_STRING, 0, 0));
    e->setValue("abcdefghij");   // 5 visible of 10
    Click(3, 5);
    for (int k = 0; k < 10; ++k) manager->keyboard(UI_KEY_RIGHT);
    // The cursor is at 10, the end of the text, and five characters fit, so the view starts at 5
    // and shows "fghij".
    ASSERT_EQ(g_uiTextEditState.ScrollPos, 5);
    // Select the visible "fghij" by dragging from the right end to the left end.
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 50, 5);
    manager->motion(0, 5);
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_UP, 0, 5);
    ASSERT_EQ(g_uiTextEditState.SelectEnable, 1);
    manager->keyboard(UI_KEY_BACKSPACE);
    EXPECT_STREQ(g_uiTextEditState.EditString, "abcde");
    // Five characters remain and all of them fit. Keeping the old scroll of 5 would show an empty
    // field, so the view goes back to 0 and the cursor moves to 5 within it.
    EXPECT_EQ(g_uiTextEditState.ScrollPos, 0);
    EXPECT_EQ(g_uiTextEditState.ScrollPos + g_uiTextEditState.CursorPos, 5);
    Type("Z");
    EXPECT_STREQ(g_uiTextEditState.EditString, "abcdeZ");
}

TEST_F(Toolkit, LeavingAFieldCommitsAndNotifiesOnce)
{
    auto* e = Add(uiCTextEdit::create("e", UI_TEXTEDIT_INT, 0, 12));
    auto* other = Add(uiCButton::create("b"));
    other->setPosition(300, 300);
    e->addObject(&l);
    Click(3, 5);
    // Three presses are enough, since a whole number from 0 to 12 has at most two digits.
    for (int k = 0; k < 3; ++k) manager->keyboard(UI_KEY_DELETE);
    Type("9");
    // No Enter is sent: the press on the button takes the focus from the field, and that loss
    // commits the 9.
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 310, 310);
    EXPECT_EQ(uiCManager::getFocusObject(), other);
    EXPECT_STREQ(e->getString(), "9");
    // The listener is attached to the field alone, so the press on the button does not count here.
    EXPECT_EQ(l.senders.size(), 1u);
    EXPECT_EQ(e->getEditEnable(), 0u);
}

TEST_F(Toolkit, ASliderWithEditFieldKeepsBothPartsInStep)
{
    EXPECT_EQ(uiCSliderEdit::create("se", 1, 1), nullptr);
    auto* se = Add(uiCSliderEdit::create("se", 0, 2));
    ASSERT_STREQ(se->m_textEdit->getObjectName()->getString(), "seTextEdit");
    ASSERT_STREQ(se->m_slider->getObjectName()->getString(), "seSlider");
    EXPECT_EQ(se->m_slider->getHeight(), 22);
    se->setPosition(0, 0);
    uiSint32 sx, sy;
    se->m_slider->getPosition(sx, sy);
    // The slider starts after the 57 pixel wide edit field and a gap of 4.
    EXPECT_EQ(sx, 57 + 4);
    se->addObject(&l);
    se->setValue(0.123456789f);
    EXPECT_EQ(l.senders.size(), 2u);   // once through the text edit, once directly
    // The value passes through the field's text, which has six decimals, and what is read back is
    // the rounded number, not the one that was set.
    EXPECT_FLOAT_EQ(se->getValue(), 0.123457f);
    EXPECT_STREQ(se->m_textEdit->getString(), "0.123457");
    // Dragging the slider: the text follows, the listeners hear once.
    se->m_slider->setWidth(106);
    l.senders.clear();
    // The slider's left edge is 61 and its inner bar starts 3 further on. 50 of its 100 pixels is
    // half of the range from 0 to 2, hence 1.
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 61 + 3 + 50, 5);
    // The part that was hit takes the focus, not the composite around it.
    EXPECT_EQ(uiCManager::getFocusObject(), se->m_slider);
    EXPECT_FLOAT_EQ(se->getValue(), 1.0f);
    EXPECT_STREQ(se->m_textEdit->getString(), "1.000000");
    EXPECT_EQ(l.senders.size(), 1u);
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_UP, 114, 5);
    // Committing text: clamped, the slider follows.
    Click(3, 5);
    // "1.000000" has eight characters, so this empties the field exactly.
    for (int k = 0; k < 8; ++k) manager->keyboard(UI_KEY_DELETE);
    Type("7");
    manager->keyboard(UI_KEY_ENTER);
    EXPECT_FLOAT_EQ(se->getValue(), 2.0f);
    se->setActiveEnable(0);
    // The flag is passed on to both parts: they are hit separately, so switching off the composite
    // alone would leave them usable.
    EXPECT_EQ(se->m_textEdit->getActiveEnable(), 0u);
    EXPECT_EQ(se->m_slider->getActiveEnable(), 0u);
}

// ---- [colour] --------------------------------------------------------------------

TEST(uiColor, ConversionsHandleGreyPrimariesAndHueWrap)
{
    // Both models share the hue but not the saturation. For (0.25, 0.5, 0.25) the spread is 0.25:
    // HLS divides it by 0.25 + 0.5 and gets 1/3, HSV divides it by the maximum 0.5 and gets 0.5.
    // In (1, 0, 0.5) blue exceeds green, so the raw hue of -30 wraps to 330. Greys have no hue or
    // saturation and must give 0 without dividing by zero.
    const struct {
        float r, g, b, h, l, hlsS, hsvS, v;
    } cases[] = {
        {1, 0, 0, 0, 0.5f, 1, 1, 1},          {0.5f, 0.5f, 0.5f, 0, 0.5f, 0, 0, 0.5f},
        {0, 0, 1, 240, 0.5f, 1, 1, 1},        {1, 0, 1, 300, 0.5f, 1, 1, 1},
        {1, 0, 0.5f, 330, 0.5f, 1, 1, 1},     {0, 0, 0, 0, 0, 0, 0, 0},
        {1, 1, 1, 0, 1, 0, 0, 1},             {0.25f, 0.5f, 0.25f, 120, 0.375f, 1.0f / 3, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        float h, l, s, hv, sv, v;
        RGB2HLS(c.r, c.g, c.b, h, l, s);
        RGB2HSV(c.r, c.g, c.b, hv, sv, v);
        EXPECT_NEAR(h, c.h, 1e-4) << c.r << c.g << c.b;
        EXPECT_NEAR(l, c.l, 1e-6);
        EXPECT_NEAR(s, c.hlsS, 1e-6);
        EXPECT_NEAR(hv, c.h, 1e-4);
        EXPECT_NEAR(sv, c.hsvS, 1e-6);
        EXPECT_NEAR(v, c.v, 1e-6);
        EXPECT_FALSE(std::isnan(h) || std::isnan(s) || std::isnan(sv));
    }
    float r0, g0, b0, r1, g1, b1;
    HSV2RGB(0, 0.7f, 0.9f, r0, g0, b0);
    HSV2RGB(360, 0.7f, 0.9f, r1, g1, b1);
    // Exact equality is meant: 360 has to be treated as 0 and not as a seventh sector.
    EXPECT_EQ(r0, r1);
    EXPECT_EQ(g0, g1);
    EXPECT_EQ(b0, b1);
    // Set beforehand so that untouched outputs can be recognised after a hue that has no sector.
    float r = 0.1f, g = 0.2f, b = 0.3f;
    HSV2RGB(400, 1, 1, r, g, b);   // no sector: unchanged
    EXPECT_EQ(r, 0.1f);
    HSV2RGB(std::nanf(""), 1, 1, r, g, b);
    EXPECT_EQ(g, 0.2f);
    // Unlike HSV2RGB, this helper accepts a hue one turn off: -60 acts as 300, and 420 as 60.
    EXPECT_NEAR(HLS2RGBGetValue(0, 1, -60), HLS2RGBGetValue(0, 1, 300), 1e-6);
    EXPECT_NEAR(HLS2RGBGetValue(0, 1, 420), HLS2RGBGetValue(0, 1, 60), 1e-6);
}

TEST(uiColor, RoundTripsStayWithinOneUnit)
{
    int worst = 0;
    // Steps of 15 give 18 levels for each channel with both 0 and 255 among them, 5832 colours in
    // all.
    for (int ri = 0; ri <= 255; ri += 15)
        for (int gi = 0; gi <= 255; gi += 15)
            for (int bi = 0; bi <= 255; bi += 15) {
                const float r = ri / 255.0f, g = gi / 255.0f, b = bi / 255.0f;
                float h, l, s, R, G, B;
                RGB2HLS(r, g, b, h, l, s);
                HLS2RGB(h, l, s, R, G, B);
                // The error is measured in steps of 1/255, the unit of an 8-bit channel, and the
                // largest one is kept.
                for (float d : {R - r, G - g, B - b}) worst = std::max(worst, int(std::lround(std::fabs(d) * 255)));
                // The variables are reused: HSV returns hue, saturation, value, so l holds the
                // value from here on.
                RGB2HSV(r, g, b, h, s, l);
                HSV2RGB(h, s, l, R, G, B);
                for (float d : {R - r, G - g, B - b}) worst = std::max(worst, int(std::lround(std::fabs(d) * 255)));
            }
    EXPECT_LE(worst, 1);
}

TEST_F(Toolkit, TheColourSliderCyclesItsModesAndRederivesTheColour)
{
    // The last two arguments are the range of the rows, and an empty one is refused as it is for a
    // plain slider.
    EXPECT_EQ(uiCColorSlider::create("c", 1, 1, 1, 1), nullptr);
    auto* four = Add(uiCColorSlider::create("four", 0, 1, 0, 1));
    // Each row takes 26 and the mode button above them 22: 4 * 26 + 22 = 126, and 100 with three
    // rows.
    EXPECT_EQ(four->getHeight(), 126);
    EXPECT_EQ(four->m_nbSliderEdit, 4);
    auto* c = Add(uiCColorSlider::create("c", 1, 1, 0, 1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getHeight(), 100);
    EXPECT_EQ(c->m_nbSliderEdit, 3);
    EXPECT_STREQ(c->m_sliderEdit[1]->getObjectName()->getString(), "cGSliderEdit");
    EXPECT_STREQ(c->m_text[2]->getObjectName()->getString(), "cBText");
    EXPECT_STREQ(c->m_modeButton->getObjectName()->getString(), "cModeButton");
    c->setPosition(0, 300);
    // Mode button above the rows: x 0 + 56 + 10 + 4, y 300 + 3 * 26.
    uiSint32 bx, by;
    c->m_modeButton->getPosition(bx, by);
    EXPECT_EQ(bx, 70);
    EXPECT_EQ(by, 378);
    c->addObject(&l);
    c->setColor(1, 0, 0, 1);
    // Setting the colour in RGB fills in the HLS and HSV forms at once, so a later change of mode
    // only has to show them.
    EXPECT_FLOAT_EQ(c->m_colorHLS.l, 0.5f);
    EXPECT_FLOAT_EQ(c->m_colorHSV.s, 1.0f);
    // Release on the mode button: RGB -> HLS, labels and button follow.
    Click(bx + 5, by + 5);
    EXPECT_EQ(c->getMode(), UI_COLOR_MODE_HLS);
    EXPECT_STREQ(c->m_modeButton->getString(), "HLS");
    EXPECT_STREQ(c->m_text[1]->getValue(), "L");
    EXPECT_FLOAT_EQ(c->m_sliderEdit[2]->getValue(), 1.0f);   // saturation
    // The hue slider to 0.5: hue 180, cyan.
    c->m_sliderEdit[0]->setValue(0.5f);
    // The rows run from 0 to 1 in every mode, and for the hue that span stands for 360 degrees.
    EXPECT_FLOAT_EQ(c->m_colorHLS.h, 180.0f);
    float r, g, b, a;
    c->getColor(r, g, b, a);
    EXPECT_NEAR(r, 0, 1e-6);
    EXPECT_NEAR(g, 1, 1e-6);
    EXPECT_NEAR(b, 1, 1e-6);
    // A change made in one model is carried into the other two, so HSV has the new hue before its
    // mode is ever shown.
    EXPECT_NEAR(c->m_colorHSV.h, 180, 1e-4);
    Click(bx + 5, by + 5);
    EXPECT_EQ(c->getMode(), UI_COLOR_MODE_HSV);
    EXPECT_STREQ(c->m_text[2]->getValue(), "V");
    Click(bx + 5, by + 5);
    EXPECT_EQ(c->getMode(), UI_COLOR_MODE_RGB);
    c->getColor(r, g, b, a);
    EXPECT_NEAR(g, 1, 1e-6);
    EXPECT_NEAR(c->m_sliderEdit[1]->getValue(), 1, 1e-6);
    EXPECT_FALSE(l.senders.empty());
    // A channel edited by typing: its row's edit field commits.
    uiSint32 ex, ey;
    // The position is asked for and not worked out here, so the test does not depend on how a row
    // is laid out.
    c->m_sliderEdit[0]->m_textEdit->getPosition(ex, ey);
    Click(ex + 3, ey + 5);
    for (int k = 0; k < 8; ++k) manager->keyboard(UI_KEY_DELETE);
    Type("0.25");
    manager->keyboard(UI_KEY_ENTER);
    c->getColor(r, g, b, a);
    EXPECT_FLOAT_EQ(r, 0.25f);
}

// Moving the alpha row re-derives the colour from the mode's own model: a
// hue kept there while the colour is black or grey is not lost.
TEST_F(Toolkit, TheAlphaRowKeepsTheHueOfTheHlsAndHsvModels)
{
    EXPECT_EQ(uiCColorSlider::create("", 0, 1, 0, 1), nullptr) << "an empty name makes nothing";
    auto* c = Add(uiCColorSlider::create("four", 0, 1, 0, 1));
    ASSERT_NE(c, nullptr);
    uiSint32 bx, by;
    c->m_modeButton->getPosition(bx, by);
    const struct {
        uiSint32      mode;
        // The row that holds the brightness: L is row 1 in HLS mode, V is row 2 in HSV mode.
        int           row;        // the row that makes the colour black and back
        float         back;       // its value that gives the full colour again
    } cases[] = {{UI_COLOR_MODE_HLS, 1, 0.5f}, {UI_COLOR_MODE_HSV, 2, 1.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        c->setColor(0, 1, 0, 1, 0);   // green: hue 120
        while (c->getMode() != k.mode) Click(bx + 5, by + 5);
        c->m_sliderEdit[k.row]->setValue(0.0f);   // black
        // The alpha change recomputes the colour while it is black. Taken from RGB, black would
        // give hue 0 and saturation 0, and restoring the brightness would then end in grey for HLS
        // or white for HSV instead of green.
        c->m_sliderEdit[3]->setValue(0.5f);       // alpha
        c->m_sliderEdit[k.row]->setValue(k.back);
        float r, g, b, a;
        c->getColor(r, g, b, a);
        EXPECT_NEAR(r, 0, 1e-5);
        EXPECT_NEAR(g, 1, 1e-5);
        EXPECT_NEAR(b, 0, 1e-5);
        EXPECT_FLOAT_EQ(a, 0.5f);
        EXPECT_NEAR(c->m_colorHLS.h, 120, 1e-3);
        EXPECT_NEAR(c->m_colorHSV.h, 120, 1e-3);
    }
}

// ---- [menus and pages] -----------------------------------------------------------

TEST(uiMenu, APopupIsSizedByItsItems)
{
    const char* items[] = {"LightScattering", "Time", "Spectrum"};
    uiCPopupMenu* p = uiCPopupMenu::create("p", 3, items);
    ASSERT_NE(p, nullptr);
    // The longest item sets the width: 15 characters of 10 pixels plus 32 make 182.
    EXPECT_EQ(p->getWidth(), 182);
    // Three rows of 16 plus a margin of 2 above and below.
    EXPECT_EQ(p->getHeight(), 52);
    EXPECT_EQ(p->addItem(""), 1u);
    EXPECT_EQ(p->getNbItem(), 3);
    // Removing the longest item narrows the menu, so the width is worked out again after a
    // deletion; the later items move down by one index.
    EXPECT_EQ(p->deleteItem(0), 0u);
    EXPECT_EQ(p->getWidth(), 10 * 8 + 32);
    EXPECT_STREQ(p->getItemName(0), "Time");
    EXPECT_EQ(p->deleteItem(7), 1u);
    uiDispose(&p);
    // One empty item spoils the whole menu: nothing is created, rather than a menu with the valid
    // items only.
    const char* bad[] = {"a", ""};
    EXPECT_EQ(uiCPopupMenu::create("p", 2, bad), nullptr);
    EXPECT_EQ(uiCPulldownMenu::create("d", 0, bad), nullptr);
    // An empty name makes nothing.
    EXPECT_EQ(uiCPopupMenu::create("", 3, items), nullptr);
    EXPECT_EQ(cuiCAppPopupMenu::create("", 3, items), nullptr);
    EXPECT_EQ(uiCPulldownMenu::create("", 3, items), nullptr);
    EXPECT_EQ(uiCPageControl::create(""), nullptr);
    uiCNameArray* names = uiCNameArray::create();
    names->addString("One");
    EXPECT_EQ(cuiCAppPulldownMenu::create("", names), nullptr);
    // The names remain the caller's to free, whether or not a menu came out of them.
    uiCNameArray::dispose(&names);
}

TEST_F(Toolkit, APulldownOpensOnAPressAndChoosesOnTheReleaseOverAnItem)
{
    const char* items[] = {"Alpha", "Beta", "Gamma"};
    auto* d = Add(uiCPulldownMenu::create("d", 3, items));
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->getString(), "Alpha");
    EXPECT_EQ(d->getPopupMenu()->getItemFlag(0), 1u);
    d->setPosition(100, 300);
    d->setWidth(130);
    d->setHeight(20);
    d->addObject(&l);
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 110, 310);
    uiCPopupMenu* p = d->getPopupMenu();
    // The open menu takes over the focus. Only the pull-down was added to the manager, so the
    // focus is what leads the following events to the menu.
    EXPECT_EQ(uiCManager::getFocusObject(), p);
    EXPECT_EQ(p->getDispEnable(), 1u);
    EXPECT_EQ(d->getLeftButtonStatus(), 1u);
    // Item 2 ("Gamma") is the bottom row: from y 300 - 52 + 2.
    manager->motion(110, 300 - 52 + 2 + 8);
    // The menu lies directly below the pull-down, from y 248 to 300. Item 0 is the top row, so y
    // 258 falls into the last one.
    EXPECT_EQ(p->getCursor(), 2);
    l.senders.clear();
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_UP, 110, 300 - 52 + 10);
    EXPECT_EQ(p->getDispEnable(), 0u);
    EXPECT_EQ(d->getSelectItemNumber(), 2);
    EXPECT_STREQ(d->getString(), "Gamma");
    EXPECT_EQ(p->getItemFlag(0), 0u);
    // The mark follows the choice: the old item loses it and exactly one stays marked.
    EXPECT_EQ(p->getItemFlag(2), 1u);
    EXPECT_EQ(d->getLeftButtonStatus(), 0u);
    EXPECT_EQ(l.senders.size(), 1u);
    // Releasing over the pull-down itself leaves it open; a later click chooses.
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 110, 310);
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_UP, 110, 310);
    // The release falls on no item, so the menu waits for a second click. This lets it be used by
    // press and drag or by two clicks.
    EXPECT_EQ(p->getDispEnable(), 1u);
    manager->passiveMotion(110, 300 - 52 + 2 + 40);   // the top row
    Click(110, 300 - 52 + 42);
    EXPECT_EQ(d->getSelectItemNumber(), 0);
    // Clicking outside an open menu closes it and keeps the choice.
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_DOWN, 110, 310);
    manager->mouse(UI_BUTTON_LEFT, UI_STATE_UP, 110, 310);
    // Moves the menu's cursor off the items first, so that the click finds nothing to choose.
    manager->passiveMotion(500, 50);
    Click(500, 50);
    EXPECT_EQ(p->getDispEnable(), 0u);
    EXPECT_EQ(d->getSelectItemNumber(), 0);
    EXPECT_EQ(uiCManager::getFocusObject(), nullptr);
    // The chosen item again: nothing, no callback.
    l.senders.clear();
    d->selectItemNumber(0);
    EXPECT_TRUE(l.senders.empty());
    // Stepping wraps at both ends: back from 0 goes to 2, and on from 2 goes to 0.
    d->selectPreviousItem();
    EXPECT_EQ(d->getSelectItemNumber(), 2);
    d->selectNextItem();
    EXPECT_EQ(d->getSelectItemNumber(), 0);
    d->selectItemNumber(5);   // outside: nothing
    EXPECT_EQ(d->getSelectItemNumber(), 0);
    // The label keeps room for the arrow.
    char out[256];
    d->setString("ABCDEFGHIJKLMNOP");
    d->getDispString(out);
    // Ten of the sixteen letters take 100 of the 130 pixels; the rest is left for the arrow and
    // the margins.
    EXPECT_STREQ(out, "ABCDEFGHIJ");
}

TEST_F(Toolkit, TheApplicationPopupTicksAndUnticksAChosenOption)
{
    const char* items[] = {"Grid", "Info"};
    cuiCAppPopupMenu* p = cuiCAppPopupMenu::create("AppPopupMenu", 2, items);
    for (int round = 1; round <= 2; ++round) {
        // The menu was not added to the manager, so it has to be given the focus in each round to
        // receive the events.
        uiCManager::setFocusObject(p);
        p->setPosition(0, 0);
        manager->passiveMotion(10, 2 + 5);   // the bottom row: "Info"
        manager->mouse(UI_BUTTON_LEFT, UI_STATE_UP, 10, 7);
        // The first choice sets the item's mark and the second clears it. Items are independent
        // switches here, whereas a pull-down moves a single mark from item to item.
        EXPECT_EQ(p->getItemFlag(1), round == 1 ? 1u : 0u);
        EXPECT_EQ(p->getItemFlag(0), 0u);
    }
    uiDispose(&p);
}

TEST_F(Toolkit, PagesShowTheirWidgetsOnlyWhileShown)
{
    uiCNameArray* names = uiCNameArray::create();
    names->addString("One");
    names->addString("Two");
    auto* menu = Add(cuiCAppPulldownMenu::create("Pages", names));
    // Freed right after the menu is made, so the menu cannot depend on the array later.
    uiCNameArray::dispose(&names);
    ASSERT_NE(menu, nullptr);
    uiCPageControl* pages = menu->getPageControl();
    EXPECT_STREQ(pages->getObjectName()->getString(), "PagesPageControl");
    EXPECT_EQ(pages->getNbPage(), 2);
    auto* a = Add(uiCButton::create("a"));
    auto* b = Add(uiCButton::create("b"));
    EXPECT_EQ(menu->pageAdd(0, a), 0u);
    // Adding a widget to a page that is not shown hides it at once; page 0 is the one shown at the
    // start.
    EXPECT_EQ(menu->pageAdd(1, b), 0u);
    // Two names make pages 0 and 1, so index 2 is refused and b stays on page 1.
    EXPECT_EQ(menu->pageAdd(2, b), 1u);
    EXPECT_EQ(a->getHideEnable(), 0u);
    EXPECT_EQ(b->getHideEnable(), 1u);
    menu->selectNextItem();
    EXPECT_EQ(a->getHideEnable(), 1u);
    EXPECT_EQ(b->getHideEnable(), 0u);
    // Hidden, the page menu hides the shown page; switching only stores.
    menu->setHideEnable(1);
    EXPECT_EQ(b->getHideEnable(), 1u);
    menu->selectNextItem();
    // The step from page 1 wraps to 0 and is remembered, but page 0's button must stay hidden as
    // long as the menu is.
    EXPECT_EQ(pages->getPageNumber(), 0);
    EXPECT_EQ(a->getHideEnable(), 1u);
    menu->setHideEnable(0);
    // Showing the menu again applies the stored page number, so a appears and not b, which was
    // visible before the menu was hidden.
    EXPECT_EQ(a->getHideEnable(), 0u);
    EXPECT_EQ(b->getHideEnable(), 1u);
}
