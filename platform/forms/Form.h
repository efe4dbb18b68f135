#pragma once

#include "platform/core/Color.h"
#include "platform/drawing/SystemColors.h"
#include "platform/forms/Canvas.h"
#include "platform/forms/Font.h"
#include "platform/forms/FrameFitting.h"
#include "platform/frame/WindowFrame.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

enum TFormBorderStyle { bsNone = 0, bsSingle = 1, bsSizeable = 2, bsDialog = 3 };

struct TBorderIcons
{
    bool SystemMenu = true; // with it, the close box
    bool Minimize = true;
    bool Maximize = true;
};

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The base of the program's windows: a top-level QWidget whose properties act only when their
// value changes, as the windows' handlers rely on. Text is code page 932.
class TForm : public QWidget
{
    Q_OBJECT

public:
    explicit TForm(QWidget *parent = nullptr, FormFrame frame = FormFrame::WhereNeeded);
    ~TForm() override;

    // Where the controls live: the form itself, or inside the frame the form draws.
    QWidget *clientArea() const;
    // The client area in the form's own coordinates.
    QRect clientGeometry() const;
    // The frame the form draws around its client area; null where the window system frames it.
    frame::WindowFrame *windowFrame() const { return m_frame; }

    // Run by the application object once the window is built; errors escaping it are shown.
    std::function<void()> OnCreate;
    // Run when the window is asked to close, with the action set to hide.
    std::function<void(TCloseAction &)> OnClose;

    // The window's font; controls whose ParentFont is on use it too.
    TFont *Font() const { return m_font.get(); }
    // The drawing surface of the client area.
    TCanvas *Canvas() const { return m_canvas.get(); }

    std::string Caption() const { return m_caption; }
    void SetCaption(const std::string &caption);

    TColor Color() const { return m_color; }
    void SetColor(TColor color); // repaints the whole client area on a change

    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    void SetBorderIcons(TBorderIcons icons);

    // Moves the window so that its frame's top-left corner is there on the screen.
    void moveFrameTo(int left, int top);
    void setClientSize(int width, int height);
    TRect ClientRect() const;

    // The outer size, frame and caption bar included, and its limits (0: no maximum). Qt sizes
    // the client area; the frame is known only once the window manager has framed the shown
    // window, so until then the client takes the whole size; when the first frame appears the
    // client shrinks by it, and the client limits follow that frame and every later one.
    void setOuterSize(int width, int height);
    void setOuterConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight);

    // One refresh of the window's screen, rounded up; 60 Hz when the screen does not say.
    std::uint32_t screenRefreshIntervalMs() const;
    // Waits until the compositor says it has shown the frame with the last drawing made straight
    // onto the window (DrawTextA), for at most a few refreshes. False at once where there is no
    // such word to wait for: not on Wayland, or nothing drawn since the last wait.
    bool waitForShownFrame();

    // Visible and in front; a visible window only comes to the front, a minimised one is
    // restored (on Wayland a visible window with a minimise box that is not in front is mapped
    // anew: see the definition).
    void Show();
    // Hiding keeps the native window, and what the user had the window manager do to it. On
    // Wayland a hide waits for the event loop, and a show before then keeps the window as it is.
    void setVisible(bool visible) override;
    // Runs OnClose; unless it says caNone, the form hides and tells closed().
    void Close();

    // Whether the window has an entry of its own in taskbars and pagers (the program has one, its
    // main form's); off by default. Read as the window is mapped.
    bool hasTaskbarEntry() const { return m_taskbarEntry; }
    void setTaskbarEntry(bool entry) { m_taskbarEntry = entry; }

signals:
    // The window was closed (by Close, its close box or the desktop) and is hidden now.
    void closed();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Called after the form's font changed; repaints the whole client area.
    virtual void fontChanged();
    // Repaints the whole client area, labels included.
    void repaintClientArea();
    void applyWindowFlags();

private:
    void applyFrameHints();
    bool maximizable() const; // a maximise box

    frame::WindowFrame *m_frame = nullptr; // a child: goes with the form
    std::unique_ptr<TFont> m_font;
    std::unique_ptr<TCanvas> m_canvas;
    FrameFitting m_frameFitting; // used by windows laid out by their outer size
    std::string m_caption;
    TColor m_color = clBtnFace;
    TFormBorderStyle m_borderStyle = bsSizeable;
    TBorderIcons m_borderIcons;
    bool m_taskbarEntry = false;
    bool m_closingByProgram = false; // a close not asked for by the desktop
    bool m_hideDeferred = false; // on Wayland: hidden when the event loop next runs
    bool m_changingFlags = false;
};
