// The kit's widgets driven through an offscreen frame: menus by keyboard and mouse, in-place
// UTF-8 text editing, check box, colour chooser, scroll view, and the drag that starts inside
// the window.
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/CColorChooser.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CScrollView.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/IDropTarget.h"
#include "tests/platform/vstgui/KitFixture.h"

using namespace kit_test;

namespace {

using Log = std::vector<std::string>;

VstKeyCode key(uint8_t virt, uint8_t modifier = 0) {
    return VstKeyCode{0, virt, modifier};
}

// A menu "Kick, Snare, -, Hats >, (disabled) Clap, Toms" with Hats = "Open, Closed".
struct MenuFixture {
    RecordingListener listener;
    COptionMenu* menu;
    COptionMenu* hats;
    explicit MenuFixture(CFrame* frame) {
        menu = new COptionMenu(CRect(10, 10, 90, 30), &listener, 65546);
        menu->addEntry("Kick");
        menu->addEntry("Snare");
        menu->addSeparator();
        hats = new COptionMenu();
        hats->addEntry("Open");
        hats->addEntry(new CMenuItem("Closed", 7));
        menu->addEntry(hats, "Hats");
        hats->forget();  // the item holds it now
        menu->addEntry("Clap", -1, CMenuItem::kDisabled);
        menu->addEntry("Toms");
        frame->addView(menu);
    }
};

}  // namespace

class WidgetTest : public KitFixture {};

TEST_F(WidgetTest, MenuValueAndIndexFollowRoundOfValueTimesCountMinusOne) {
    MenuFixture f(frame);
    EXPECT_EQ(f.menu->getNbEntries(), 6);
    EXPECT_EQ(f.menu->getEntry(0)->getTag(), -1);  // tags default to -1
    const std::pair<float, int32_t> cases[] = {{0.f, 0}, {0.09f, 0}, {0.1f, 1}, {0.5f, 3}, {0.69f, 3}, {1.f, 5}};
    for (const auto& c : cases) {
        f.menu->setValue(c.first);
        EXPECT_EQ(f.menu->getCurrentIndex(), c.second) << c.first;
    }
    f.menu->setCurrent(4);
    EXPECT_FLOAT_EQ(f.menu->getValue(), 0.8f);
    f.menu->removeAllEntries();
    EXPECT_EQ(f.menu->getNbEntries(), 0);
    EXPECT_EQ(f.menu->getCurrent(), nullptr);
    EXPECT_FALSE(f.menu->popup());  // nothing to show
}

TEST_F(WidgetTest, MenuChoiceByKeyboardSkipsSeparatorsAndDisabledEntriesAndEntersSubMenus) {
    MenuFixture f(frame);
    ASSERT_TRUE(f.menu->popup());
    ASSERT_TRUE(f.menu->isPopupOpen());
    // Down: Kick, Snare, (separator skipped) Hats; Right opens Hats at "Open"; Down: Closed.
    for (uint8_t k : {VKEY_DOWN, VKEY_DOWN, VKEY_DOWN, VKEY_RIGHT, VKEY_DOWN})
        window().keyDown(key(k));
    EXPECT_TRUE(f.listener.log.empty());
    window().keyDown(key(VKEY_RETURN));
    EXPECT_FALSE(f.menu->isPopupOpen());
    EXPECT_EQ(f.listener.log, Log{"changed 65546"});
    int32_t index = -1;
    EXPECT_EQ(f.menu->getLastItemMenu(index), f.hats);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(f.menu->getLastItem()->getTag(), 7);
    EXPECT_EQ(frame->getModalView(), nullptr);

    // Up from the top wraps to Toms, passes the disabled Clap to Hats, whose sub-menu Return
    // opens and Left closes; Up again passes the separator to Snare.
    f.listener.log.clear();
    ASSERT_TRUE(f.menu->popup());
    for (uint8_t k : {VKEY_UP, VKEY_UP, VKEY_RETURN, VKEY_LEFT, VKEY_UP})
        window().keyDown(key(k));
    EXPECT_TRUE(f.listener.log.empty());
    window().keyDown(key(VKEY_RETURN));
    EXPECT_EQ(f.listener.log, Log{"changed 65546"});
    EXPECT_EQ(f.menu->getCurrentIndex(), 1);
    EXPECT_EQ(f.menu->getLastItemMenu(index), f.menu);
    EXPECT_FLOAT_EQ(f.menu->getValue(), 0.2f);

    // Escape closes one level at a time, and without a word.
    f.listener.log.clear();
    ASSERT_TRUE(f.menu->popup());
    for (uint8_t k : {VKEY_DOWN, VKEY_DOWN, VKEY_DOWN, VKEY_RIGHT, VKEY_ESCAPE})
        window().keyDown(key(k));
    EXPECT_TRUE(f.menu->isPopupOpen());
    window().keyDown(key(VKEY_ESCAPE));
    EXPECT_FALSE(f.menu->isPopupOpen());
    EXPECT_TRUE(f.listener.log.empty());
    EXPECT_EQ(f.menu->getLastResult(), -1);
}

TEST_F(WidgetTest, MenuChoiceByMouseOpensSubMenusOnHoverAndIgnoresDisabledEntries) {
    frame->setSize(400, 300);
    MenuFixture f(frame);
    // A click on the menu pops it up below the view: a panel from y = 30, rows of 18 pixels
    // from y = 31.
    window().mouseDown({20, 20}, kLButton);
    window().mouseUp({20, 20}, kLButton);
    ASSERT_TRUE(f.menu->isPopupOpen());
    const auto rowY = [](int row) { return 31 + row * 18 + 9; };
    window().mouseDown({30, double(rowY(4))}, kLButton);  // Clap: disabled, nothing happens
    window().mouseUp({30, double(rowY(4))}, kLButton);
    EXPECT_TRUE(f.menu->isPopupOpen());
    EXPECT_TRUE(f.listener.log.empty());
    window().mouseMoved({30, double(rowY(3))});  // Hats: its sub-menu opens to the right
    paint();
    // The sub-menu's first row ("Open") sits at the Hats row; find it by moving right.
    double subX = -1;
    for (double x = 20; x < 400 && subX < 0; x += 4) {
        window().mouseMoved({x, double(rowY(3))});
        window().mouseDown({x, double(rowY(3))}, kLButton);
        window().mouseUp({x, double(rowY(3))}, kLButton);
        if (!f.menu->isPopupOpen())
            subX = x;
    }
    ASSERT_GT(subX, 0) << "the sub-menu never took a click";
    int32_t index = -1;
    EXPECT_EQ(f.menu->getLastItemMenu(index), f.hats);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(f.listener.log, Log{"changed 65546"});

    // A press outside every panel closes the pop-up without a choice.
    f.listener.log.clear();
    ASSERT_TRUE(f.menu->popup());
    window().mouseDown({195, 95}, kLButton);
    window().mouseUp({195, 95}, kLButton);
    EXPECT_FALSE(f.menu->isPopupOpen());
    EXPECT_TRUE(f.listener.log.empty());
}

TEST_F(WidgetTest, FrameClosedOrMenuRemovedWithThePopupOpen) {
    {
        MenuFixture f(frame);
        ASSERT_TRUE(f.menu->popup());
        SharedPointer<COptionMenu> keep(f.menu);
        frame->removeView(f.menu);  // the menu leaves while its pop-up is open
        EXPECT_FALSE(f.menu->isPopupOpen());
        window().keyDown(key(VKEY_RETURN));
        EXPECT_TRUE(f.listener.log.empty());
    }
    MenuFixture f(frame);
    SharedPointer<COptionMenu> keep(f.menu);
    ASSERT_TRUE(f.menu->popup());
    frame->close();
    frame = nullptr;
    EXPECT_FALSE(f.menu->isPopupOpen());
    EXPECT_TRUE(f.listener.log.empty());
}

namespace {

struct EditListener : ITextEditListener {
    Log log;
    void onTextEditPlatformControlLostFocus(CTextEdit* edit) override { log.push_back("lost " + edit->getText()); }
};

}  // namespace

TEST_F(WidgetTest, TextEditEditsMultiByteTextByCodePoint) {
    RecordingListener listener;
    EditListener editListener;
    auto* edit = new CTextEdit(CRect(10, 10, 150, 30), &listener, 3,
                               "Ca\xC3\xA7"
                               "a\xF0\x9F\xA5\x81");  // Caça🥁
    edit->setTextEditListener(&editListener);
    const ModalViewSessionID session = frame->beginModalViewSession(edit);  // as the rename does
    ASSERT_NE(session, 0u);
    ASSERT_TRUE(edit->isEditing());
    EXPECT_EQ(edit->getSelectionStart(), 0u);  // all selected
    EXPECT_EQ(edit->getSelectionEnd(), edit->getEditText().size());

    window().keyDown(key(VKEY_END));
    window().keyDown(key(VKEY_BACK));  // removes the 4-byte drum
    EXPECT_EQ(edit->getEditText(),
              "Ca\xC3\xA7"
              "a");
    window().keyDown(key(VKEY_LEFT));
    window().keyDown(key(VKEY_BACK));  // removes the 2-byte c-cedilla
    EXPECT_EQ(edit->getEditText(), "Caa");
    window().typeText("\xC3\xB1");  // ñ
    EXPECT_EQ(edit->getEditText(),
              "Ca\xC3\xB1"
              "a");
    window().keyDown(key(VKEY_HOME));
    window().keyDown(key(VKEY_DELETE));  // "aña"
    window().keyDown(key(VKEY_RIGHT));
    window().keyDown(key(VKEY_RIGHT, MODIFIER_SHIFT));  // select the ñ
    window().typeText("\xE2\x82\xAC");                  // € replaces it
    EXPECT_EQ(edit->getEditText(),
              "a\xE2\x82\xAC"
              "a");
    EXPECT_TRUE(listener.log.empty());  // nothing committed yet
    window().keyDown(key(VKEY_RETURN));
    EXPECT_EQ(edit->getText(),
              "a\xE2\x82\xAC"
              "a");
    EXPECT_EQ(listener.log, Log{"changed 3"});
    EXPECT_EQ(editListener.log, Log{"lost a\xE2\x82\xAC"
                                    "a"});
    EXPECT_TRUE(frame->endModalViewSession(session));
}

TEST_F(WidgetTest, TextEditEscapeCancelsAndLosingFocusCommits) {
    RecordingListener listener;
    EditListener editListener;
    auto* edit = new CTextEdit(CRect(10, 10, 150, 30), &listener, 1, "SNARE");
    edit->setTextEditListener(&editListener);
    frame->addView(edit);
    frame->addView(new RecordingView(CRect(160, 10, 190, 30), "other", nullptr));
    window().mouseDown({20, 20}, kLButton);
    window().mouseUp({20, 20}, kLButton);
    ASSERT_TRUE(edit->isEditing());
    window().keyDown(key(VKEY_END));
    window().typeText("XX");
    window().keyDown(key(VKEY_ESCAPE));
    EXPECT_EQ(edit->getText(), "SNARE");
    EXPECT_TRUE(listener.log.empty());

    window().mouseDown({20, 20}, kLButton);
    window().mouseUp({20, 20}, kLButton);
    window().keyDown(key(VKEY_END));
    window().typeText("2");
    window().mouseDown({170, 20}, kLButton);  // a press elsewhere takes the focus away
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(edit->getText(), "SNARE2");
    EXPECT_EQ(listener.log, Log{"changed 1"});
    EXPECT_EQ(editListener.log, (Log{"lost SNARE", "lost SNARE2"}));
}

TEST_F(WidgetTest, TextEditTakesEmptyAndIllFormedTexts) {
    auto* edit = new CTextEdit(CRect(10, 10, 150, 30), nullptr, 1, "\xC3(bad");
    frame->addView(edit);
    EXPECT_EQ(edit->getText(), "\xEF\xBF\xBD(bad");  // the stray byte became U+FFFD
    frame->setFocusView(edit);
    window().keyDown(key(VKEY_BACK));  // deletes the whole selection
    EXPECT_EQ(edit->getEditText(), "");
    window().keyDown(key(VKEY_BACK));  // nothing left: nothing happens
    window().keyDown(key(VKEY_DELETE));
    window().keyDown(key(VKEY_LEFT));
    window().keyDown(VstKeyCode{0x07, 0, 0});  // a control character is not text
    EXPECT_EQ(edit->getEditText(), "");
    paint();  // an empty field with a caret draws
    frame->setFocusView(nullptr);
    EXPECT_EQ(edit->getText(), "");
}

TEST_F(WidgetTest, CheckBoxTogglesOnAReleaseInsideWithinOneEditBracket) {
    RecordingListener listener;
    auto* box = new CCheckBox(CRect(10, 10, 120, 30), &listener, 1178, "AUTOSET", nullptr, CCheckBox::kDrawCrossBox);
    frame->addView(box);
    window().mouseDown({15, 20}, kLButton);
    window().mouseUp({15, 20}, kLButton);
    EXPECT_EQ(box->getValue(), 1.f);
    window().mouseDown({15, 20}, kLButton);
    window().mouseMoved({150, 20});
    window().mouseUp({150, 20}, kLButton);  // released outside: no change
    EXPECT_EQ(box->getValue(), 1.f);
    window().mouseDown({15, 20}, kRButton);  // not a left click
    window().mouseUp({15, 20}, kRButton);
    const Log expected = {"begin 1178", "changed 1178", "end 1178", "begin 1178", "end 1178"};
    EXPECT_EQ(listener.log, expected);
    // The cross in the check-mark colour is drawn only while checked.
    box->setCheckMarkColor(kRedCColor);
    const CRect b = box->getBoxRect();
    const int cx = int(b.left + b.getWidth() / 2), cy = int(b.top + b.getHeight() / 2);
    EXPECT_EQ(pixel(cx, cy), kRedCColor);
    box->setValue(0);
    box->invalid();
    EXPECT_EQ(pixel(cx, cy), kWhiteCColor);
}

TEST_F(WidgetTest, ColorChooserTellsItsDelegateOfEveryChange) {
    struct Delegate : IColorChooserDelegate {
        std::vector<CColor> seen;
        void colorChanged(CColorChooser*, const CColor& c) override { seen.push_back(c); }
    } delegate;
    auto* chooser = new CColorChooser(&delegate, CColor(28, 172, 245, 255), CRect(0, 0, 200, 100));
    frame->addView(chooser);
    const CRect red = chooser->getSliderRect(0);
    const double y = red.top + red.getHeight() / 2;
    window().mouseDown({red.left, y}, kLButton);  // red to 0
    window().mouseMoved({red.right - 1, y});      // to 255
    window().mouseUp({red.right - 1, y}, kLButton);
    const CRect alpha = chooser->getSliderRect(3);
    window().wheel({alpha.left + 5, alpha.top + 1}, -1.f);  // alpha one down
    chooser->setColor(kBlackCColor);                        // by code: no word
    const std::vector<CColor> expected = {CColor(0, 172, 245, 255), CColor(255, 172, 245, 255),
                                          CColor(255, 172, 245, 254)};
    EXPECT_EQ(delegate.seen, expected);
}

TEST_F(WidgetTest, ScrollViewMovesItsContentAndClipsIt) {
    auto* scroll = new CScrollView(CRect(0, 0, 100, 50), CRect(0, 0, 90, 200), CScrollView::kVerticalScrollbar, 10);
    Log log;
    auto* row = new RecordingView(CRect(0, 100, 90, 120), "row", &log);
    row->fill = kRedCColor;
    scroll->addView(row);
    frame->addView(scroll);
    EXPECT_EQ(scroll->getContainer()->getNbViews(), 1u);
    EXPECT_NE(pixel(5, 5), kRedCColor);  // row 100..120 is below the visible 50 pixels
    scroll->scrollTo(CPoint(0, 90));
    EXPECT_EQ(pixel(5, 15), kRedCColor);   // now at 10..30
    EXPECT_NE(pixel(95, 15), kRedCColor);  // the scroll bar's column is not content
    window().mouseDown({5, 15}, kLButton);
    window().mouseUp({5, 15}, kLButton);
    EXPECT_EQ(log.at(1), "row down 5 105 2");    // in content coordinates
    EXPECT_TRUE(window().wheel({50, 40}, 1.f));  // the row does not take it: the view scrolls up
    EXPECT_EQ(scroll->getScrollOffset(), CPoint(0, 70));
    scroll->scrollTo(CPoint(0, 1000));  // clamped to 200 - 50
    EXPECT_EQ(scroll->getScrollOffset(), CPoint(0, 150));
    EXPECT_FLOAT_EQ(scroll->getVerticalScrollbar()->getValue(), 1.f);
}

namespace {

struct StripTarget : IDropTarget {
    Log* log;
    explicit StripTarget(Log* l) : log(l) {}
    DragOperation onDragEnter(const DragEventData& d) override {
        log->push_back("enter " + std::to_string(int(d.pos.x)));
        return DragOperation::Copy;
    }
    DragOperation onDragMove(const DragEventData&) override { return DragOperation::Move; }
    void onDragLeave(const DragEventData&) override { log->push_back("leave"); }
    bool onDrop(const DragEventData& d) override {
        log->push_back("drop " + d.data->getItem(0)->data + " " + std::to_string(int(d.pos.x)));
        return true;
    }
};

// Starts a drag of one file when dragged 16 pixels with the left button.
class BrowserView : public CView {
public:
    using CView::CView;
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override { return kMouseEventHandled; }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override {
        if (buttons.isLeftButton() && where.x > 20 && !started) {
            DataPackage data;
            data.addFilePath("/samples/kick.wav");
            started = getFrame()->doDrag(data, CPoint(-36, -32));
        }
        return kMouseEventHandled;
    }
    bool started = false;
};

}  // namespace

TEST_F(WidgetTest, DragStartedInsideTheWindowDropsOnAViewOfTheSameWindow) {
    Log log;
    StripTarget strip(&log), main(&log);
    auto* browser = new BrowserView(CRect(0, 0, 50, 100));
    auto* stripView = new CView(CRect(100, 0, 150, 100));
    stripView->setDropTarget(&strip);
    frame->addView(browser);
    frame->addView(stripView);
    frame->setDropTarget(&main);  // the frame-wide target for everything else
    window().mouseDown({5, 5}, kLButton);
    window().mouseMoved({30, 5});  // the browser starts the drag; the platform declines it
    ASSERT_TRUE(browser->started);
    EXPECT_TRUE(frame->isDragging());
    EXPECT_EQ(window().dragRequests(), 1);
    window().mouseMoved({120, 5});
    window().mouseUp({130, 5}, kLButton);
    EXPECT_FALSE(frame->isDragging());
    const Log expected = {"enter 30", "leave", "enter 120", "drop /samples/kick.wav 130"};
    EXPECT_EQ(log, expected);
}
