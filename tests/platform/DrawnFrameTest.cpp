// The frame a form draws where the window system draws none: what its title bar offers, where the
// pointer moves or resizes the window, that the caption is whole, that the client area and the
// drawings on it keep their places inside it, and what its boxes do.
#include "platform/frame/DrawnFrame.h"
#include "platform/core/TextCodec.h"
#include "platform/drawing/DeviceContext.h"
#include "platform/forms/Button.h"
#include "platform/forms/Form.h"
#include "platform/frame/DesktopFrameSettings.h"
#include "platform/frame/FramedDialog.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

DrawnFrame *drawnFrameOf(const TForm &form)
{
    return dynamic_cast<DrawnFrame *>(form.windowFrame());
}

struct WindowCase
{
    const char *name;
    const char *caption; // UTF-8
    bool fixedSize;
    TBorderIcons icons;
    QSize size; // the client size of a fixed window, the outer size of a sizeable one
};

// The program's three windows, as they are laid out.
const WindowCase windows[] = {
    {"main", "ノルヴァン+α", true, {true, true, false}, {321, 121}},
    {"settings", "設定・・・ノルヴァン＋α0.8", true, {true, true, false}, {292, 280}},
    {"display", "サブリミナル実行中", false, {false, false, false}, {443, 86}},
};

class DrawnFrameTest : public ::testing::TestWithParam<WindowCase>
{
protected:
    void SetUp() override
    {
        const WindowCase &c = GetParam();
        form.SetCaption(text::cp932(c.caption));
        form.SetBorderIcons(c.icons);
        if (c.fixedSize) {
            form.SetBorderStyle(bsSingle);
            form.setClientSize(c.size.width(), c.size.height());
        } else {
            form.setOuterSize(c.size.width(), c.size.height());
            form.setOuterConstraints(c.size.width(), c.size.height(), 990, 0);
        }
        form.SetColor(clWhite);
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ASSERT_NE(drawnFrameOf(form), nullptr);
    }

    const DrawnFrame &frame() const { return *drawnFrameOf(form); }

    TForm form {nullptr, FormFrame::AlwaysDrawn};
};

TEST_P(DrawnFrameTest, OffersOnlyWhatTheWindowAllowsWithItsWholeCaption)
{
    const WindowCase &c = GetParam();
    EXPECT_EQ(!frame().minimizeBox()->isHidden(), c.icons.SystemMenu && c.icons.Minimize);
    EXPECT_EQ(!frame().closeBox()->isHidden(), c.icons.SystemMenu);
    // Nothing else lives on the frame: the boxes and the client area are all its children.
    EXPECT_EQ(form.findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly).size(), 2);

    const DrawnFrame::Title title = frame().fittedTitle();
    EXPECT_EQ(title.text, QString::fromUtf8(c.caption));
    EXPECT_TRUE(form.rect().contains(title.rect)) << c.name;
    for (const QAbstractButton *box : {frame().minimizeBox(), frame().closeBox()}) {
        if (!box->isHidden())
            EXPECT_FALSE(title.rect.intersects(box->geometry())) << c.name;
    }
}

TEST_P(DrawnFrameTest, KeepsTheClientSizeAndThePlacesOfControlsAndDrawings)
{
    const WindowCase &c = GetParam();
    const QMargins margins = frame().margins();
    const QSize client = c.fixedSize ? c.size : c.size.shrunkBy(margins);
    EXPECT_EQ(form.size(), client.grownBy(margins));
    EXPECT_EQ(form.ClientRect().Width(), client.width());
    EXPECT_EQ(form.ClientRect().Height(), client.height());

    auto *button = new TButton(&form, "Button1");
    button->move(16, 8);
    EXPECT_EQ(button->mapTo(&form, QPoint()),
              QPoint(16, 8) + QPoint(margins.left(), margins.top()));

    // A drawing lands where it lands on a window without a drawn frame, moved by the frame's
    // margins, and clipped to the client area: the frame keeps its colours.
    button->hide();
    TForm plain;
    plain.setClientSize(client.width(), client.height());
    plain.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    QRect inkOn[2];
    QImage shown;
    for (TForm *on : {&plain, &form}) {
        on->SetColor(clWhite);
        on->Font()->SetColor(clBlack);
        on->Font()->SetHeight(-20);
        on->repaint();
        TRect beyondTopAndLeft {-5, -5, 1000, 1000};
        DrawTextA(on->Canvas()->Handle(), "WjWjWjWjWjWjWjWjWjWjWjWjWjWjWjWjWjWjWjWjWjWjWjWjWj", -1,
                  &beyondTopAndLeft, 0);
        shown = on->screen()->grabWindow(on->winId()).toImage();
        QRect &ink = inkOn[on == &form];
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixelColor(x, y).lightness() < 128 && on->clientGeometry().contains(x, y))
                    ink |= QRect(x, y, 1, 1);
    }
    EXPECT_FALSE(inkOn[0].isEmpty());
    EXPECT_EQ(inkOn[1], inkOn[0].translated(margins.left(), margins.top()));
    int whiteOnFrame = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            whiteOnFrame
                += !form.clientGeometry().contains(x, y) && shown.pixelColor(x, y) == Qt::white;
    EXPECT_EQ(whiteOnFrame, 0) << "the drawing or the window's colour reached the frame";
}

TEST_P(DrawnFrameTest, ResizesOnlyASizeableWindowAndMovesByTheTitleBar)
{
    const WindowCase &c = GetParam();
    const int w = form.width();
    const int h = form.height();
    const Qt::Edges none;
    struct Probe
    {
        QPoint point;
        Qt::Edges sizeable;
        bool titleBar;
    };
    const Probe probes[] = {
        {{1, h / 2}, Qt::LeftEdge, false},
        {{w - 2, h / 2}, Qt::RightEdge, false},
        {{w / 2, h - 2}, Qt::BottomEdge, false},
        {{w / 2, 1}, Qt::TopEdge, true},
        {{1, h - 2}, Qt::LeftEdge | Qt::BottomEdge, false},
        {{w - 2, 1}, Qt::RightEdge | Qt::TopEdge, true},
        {{w / 2, frame().margins().top() / 2}, none, true},
        {form.clientGeometry().center(), none, false},
    };
    for (const Probe &p : probes) {
        EXPECT_EQ(frame().resizeEdgesAt(p.point), c.fixedSize ? none : p.sizeable)
            << c.name << " at " << p.point.x() << "," << p.point.y();
        EXPECT_EQ(frame().isInTitleBar(p.point), p.titleBar)
            << c.name << " at " << p.point.x() << "," << p.point.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, DrawnFrameTest, ::testing::ValuesIn(windows),
                         [](const auto &info) { return std::string(info.param.name); });

// The boxes do what the window's own boxes do: close asks the window to close (its OnClose
// decides), minimise minimises it.
TEST(DrawnFrameBoxesTest, CloseAndMinimizeActOnTheWindow)
{
    TForm form {nullptr, FormFrame::AlwaysDrawn};
    form.SetBorderIcons({true, true, false});
    form.setClientSize(200, 100);
    int closeRequests = 0;
    form.OnClose = [&closeRequests](TCloseAction &action) {
        ++closeRequests;
        action = caHide;
    };
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(drawnFrameOf(form)->minimizeBox(), Qt::LeftButton);
    EXPECT_TRUE(form.isMinimized());
    form.Show();
    QTest::mouseClick(drawnFrameOf(form)->closeBox(), Qt::LeftButton);
    EXPECT_EQ(closeRequests, 1);
    EXPECT_FALSE(form.isVisible());
}

// A long caption in a narrow window is drawn smaller before anything of it is cut, and then cut
// at its end, so that its first words stay.
TEST(DrawnFrameTitleTest, ShrinksALongCaptionBeforeCuttingItsEnd)
{
    const QString caption = QString::fromUtf8("設定・・・ノルヴァン＋α0.8");
    TForm form {nullptr, FormFrame::AlwaysDrawn};
    form.SetBorderIcons({true, true, false});
    form.SetBorderStyle(bsSingle);
    form.SetCaption(text::cp932("設定・・・ノルヴァン＋α0.8"));
    form.setClientSize(400, 50);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const DrawnFrame::Title roomy = drawnFrameOf(form)->fittedTitle();
    EXPECT_EQ(roomy.text, caption);

    // As wide as the caption in its full size, less the room the boxes take.
    form.setClientSize(QFontMetrics(roomy.font).horizontalAdvance(caption) + 40, 50);
    QCoreApplication::processEvents();
    const DrawnFrame::Title shrunk = drawnFrameOf(form)->fittedTitle();
    EXPECT_EQ(shrunk.text, caption);
    EXPECT_LT(shrunk.font.pixelSize(), roomy.font.pixelSize());

    form.setClientSize(160, 50);
    QCoreApplication::processEvents();
    const DrawnFrame::Title cut = drawnFrameOf(form)->fittedTitle();
    EXPECT_TRUE(cut.text.startsWith(QString::fromUtf8("設"))) << cut.text.toStdString();
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
}

// The frame follows the desktop's choices as they come, while the window is shown: light or dark,
// the boxes on the side the button layout gives them. Its top corners are rounded: nothing of the
// window is painted there.
TEST(DrawnFrameLookTest, FollowsTheDesktopsChoicesWithRoundedTopCorners)
{
    struct Restore
    {
        ~Restore() { DesktopFrameSettings::instance().setChoices({}); }
    } restore;
    TForm form {nullptr, FormFrame::AlwaysDrawn};
    form.SetBorderIcons({true, true, false});
    form.SetCaption("frame");
    form.setClientSize(300, 100);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const DrawnFrame &frame = *drawnFrameOf(form);
    const auto face = [&form, &frame] {
        QCoreApplication::processEvents();
        const QImage shown = form.screen()->grabWindow(form.winId()).toImage();
        return shown.pixelColor(form.width() / 2 + 90, frame.margins().top() / 2);
    };
    const auto cornersShowNothing = [&form] {
        QImage shown(form.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        form.render(&shown);
        const int right = shown.width() - 1;
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(1, 1), QPoint(right, 0), QPoint(right - 1, 1)})
            if (shown.pixelColor(corner).alpha() != 0)
                return false;
        return shown.pixelColor(right / 2, 0).alpha() > 0 && shown.pixelColor(0, 20).alpha() > 0;
    };

    EXPECT_GT(face().lightness(), 200);
    EXPECT_GT(frame.closeBox()->x(), frame.minimizeBox()->x());
    EXPECT_GT(frame.minimizeBox()->x(), form.width() / 2);
    EXPECT_TRUE(cornersShowNothing());

    frame::DesktopChoices dark;
    dark.scheme = frame::DesktopChoices::Scheme::PreferDark;
    dark.buttonLayout = QStringLiteral("close,minimize:");
    DesktopFrameSettings::instance().setChoices(dark);
    EXPECT_LT(face().lightness(), 80);
    EXPECT_LT(frame.closeBox()->x(), frame.minimizeBox()->x());
    EXPECT_LT(frame.minimizeBox()->geometry().right(), form.width() / 2);
    EXPECT_FALSE(frame.fittedTitle().rect.intersects(frame.minimizeBox()->geometry()));
    EXPECT_TRUE(cornersShowNothing());

    DesktopFrameSettings::instance().setChoices({});
    EXPECT_GT(face().lightness(), 200);
    EXPECT_GT(frame.minimizeBox()->x(), form.width() / 2);
}

// A dialog of Qt's worn in the frame: only a close box, which cancels it; its own buttons end the
// frame's window with their answer; afterwards the dialog is back with its owner, as it was.
TEST(FramedDialogTest, OffersOnlyCloseAndAnswersAsTheDialog)
{
    QWidget owner;
    QColorDialog dialog(&owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    const Qt::WindowFlags flags = dialog.windowFlags();
    for (const bool byClose : {true, false}) {
        FramedDialog framed(dialog);
        EXPECT_EQ(framed.windowTitle(), dialog.windowTitle());
        EXPECT_EQ(dialog.window(), &framed);
        QTimer::singleShot(0, &framed, [&framed, &dialog, byClose] {
            EXPECT_TRUE(framed.isVisible());
            EXPECT_TRUE(framed.frame().minimizeBox()->isHidden());
            EXPECT_FALSE(framed.frame().closeBox()->isHidden());
            EXPECT_GE(framed.frame().clientArea().width(), dialog.minimumSizeHint().width());
            if (byClose)
                QTest::mouseClick(framed.frame().closeBox(), Qt::LeftButton);
            else
                dialog.accept();
        });
        EXPECT_EQ(framed.exec(), byClose ? QDialog::Rejected : QDialog::Accepted);
    }
    EXPECT_EQ(dialog.parentWidget(), &owner);
    EXPECT_EQ(dialog.windowFlags(), flags);
}

} // namespace
