#include "platform/application/ErrorBox.h"

#include "platform/forms/ModalKeeper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <cstdio>
#include <map>
#include <set>

namespace {

constexpr int maxShowings = 3;

// Keeps the box from being answered by a key that nobody pressed for it. A key held down when
// the box comes up (a Return still repeating after it answered the box before) goes to the new
// box, because the window manager gives it the focus; it would answer the box at once, before it
// is ever drawn, and a failed write would go untold, tick after tick. Qt marks most repeats, but
// not the first after the focus moved: it comes as a release and a press with one server time,
// looking like a fresh stroke. So a key counts only when it goes down after the box was drawn,
// is no repeat (Qt's mark, or a press at the very time of that key's last release), and its
// release follows a press the box took. A close request of the window manager before the box
// was drawn is refused too. It also records whether the box was drawn and whether its button
// was pressed, so that the caller notices a box that went unseen all the same.
class UnseenAnswerGuard : public QObject
{
public:
    explicit UnseenAnswerGuard(QMessageBox &box)
        : m_box(box)
    {
        QObject::connect(&box, &QMessageBox::buttonClicked, this, [this] { m_answered = true; });
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~UnseenAnswerGuard() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool seen() const { return m_seen; }
    bool answered() const { return m_answered; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != &m_box)
            return false;
        switch (event->type()) {
        case QEvent::Paint:
            m_seen = m_seen || m_box.isVisible();
            return false;
        case QEvent::KeyPress:
            return !takesPress(*static_cast<QKeyEvent *>(event));
        case QEvent::KeyRelease:
            return !takesRelease(*static_cast<QKeyEvent *>(event));
        case QEvent::Close:
            if (event->spontaneous() && !m_seen) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    // A key event that passes its widget by goes on to the parents, through here again: each
    // judgement gives the same answer the second time.
    bool takesPress(const QKeyEvent &key)
    {
        const int code = key.key();
        const auto released = m_releasedAt.find(code);
        const bool repeat = key.isAutoRepeat()
            || (released != m_releasedAt.end() && released->second.time == key.timestamp());
        if (!m_seen || repeat)
            return false;
        m_down.insert(code);
        return true;
    }
    bool takesRelease(const QKeyEvent &key)
    {
        Release &last = m_releasedAt[key.key()];
        if (last.time != key.timestamp() || !last.judged) {
            last = {key.timestamp(), true, !key.isAutoRepeat() && m_down.erase(key.key()) > 0};
        }
        return last.taken;
    }

    struct Release
    {
        quint64 time = 0; // the server's time of the key's last release
        bool judged = false;
        bool taken = false;
    };
    QMessageBox &m_box;
    bool m_seen = false;
    bool m_answered = false;
    std::map<int, Release> m_releasedAt;
    std::set<int> m_down; // keys the box took the press of
};

} // namespace

QString ErrorBox::text(std::string_view utf8Message)
{
    std::string shown(utf8Message);
    if (!shown.empty()
        && static_cast<unsigned char>(shown.back()) > static_cast<unsigned char>('.'))
        shown += '.';
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

void ErrorBox::show(const QString &caption, std::string_view utf8Message)
{
    if (s_open)
        return;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // No desktop to show it on (Qt itself failed to start): the message must not vanish.
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
                     text(utf8Message).toLocal8Bit().constData());
        return;
    }
    s_open = true;
    struct Reopen
    {
        ~Reopen() { s_open = false; }
    } reopen;
    QMessageBox box(QMessageBox::Critical, caption, text(utf8Message), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText); // a path may hold "<" or "&"
    box.setWindowModality(Qt::ApplicationModal);
    const UnseenAnswerGuard guard(box);
    // Taken off the screen by the window manager, it comes back when the user turns to the program.
    const ModalKeeper keeper(box);
    // A box closed neither by its button nor after it was drawn went unseen by the user (closed
    // by something other than an answer): it comes up again, a few times at most.
    for (int showing = 0; showing < maxShowings; ++showing) {
        box.exec();
        if (guard.seen() || guard.answered())
            return;
    }
    // Still never on screen: the message goes to the error stream rather than nowhere.
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
                 text(utf8Message).toLocal8Bit().constData());
}
