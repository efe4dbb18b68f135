#pragma once

#include <QMargins>
#include <QSize>
#include <QTimer>
#include <utility>

class QWidget;

// A window laid out by its outer size, frame and caption bar included, with limits on it (0: no
// maximum). Qt sizes the client area; the frame is known only once the window manager has framed
// the shown window, so until then the client takes the whole size; when the first frame appears
// the client shrinks by it, and the client limits follow that frame and every later one. A window
// never given an outer size or limits is left alone.
class FrameFitting
{
public:
    explicit FrameFitting(QWidget &window);

    void setOuterSize(int width, int height);
    void setOuterConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight);

    // To be called whenever the frame may have changed: the window shown, moved, resized, mapped,
    // or the window manager said so.
    void followFrame() { followFrame(Settling::Wait); }

private:
    enum class Settling { Wait, Now };
    void followFrame(Settling settling);
    void applyOuterConstraints();
    std::pair<QSize, QSize> clientLimits(const QMargins &frame) const; // minimum, maximum

    QWidget &m_window;
    QMargins m_frame; // the frame the client limits were last fitted to
    bool m_framed = false; // a frame has been seen, and the client fitted into the outer size
    QTimer m_settling; // how long new limits wait for the window manager's size
    QMargins m_normalFrame; // the first frame, which a window shown normal gets
    QSize m_normalSize; // the client's last size in it, neither maximised nor minimised
    bool m_outerSized = false; // the layout gives the outer size (not the client size)
    int m_outerMinWidth = 0;
    int m_outerMinHeight = 0;
    int m_outerMaxWidth = 0;
    int m_outerMaxHeight = 0;
};
