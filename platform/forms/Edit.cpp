#include "platform/forms/Edit.h"

#include "platform/core/TextCodec.h"
#include "platform/forms/Form.h"
#include "platform/text/TextToQString.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QRegularExpression>
#include <QToolTip>
#include <QValidator>

namespace {

constexpr QChar replacementCharacter(0xFFFD);

// The last composition that ended in any field, cancelled or committed; empty once a new one
// begins or it was refused.
QString endedComposition;

// Bytes the text takes in code page 932; a replacement character stands for one byte that did
// not decode. Empty when a character cannot be held.
std::optional<std::size_t> cp932Length(const QString &text)
{
    QString held = text;
    const qsizetype undecoded = held.count(replacementCharacter);
    held.remove(replacementCharacter);
    const auto bytes = text::utf8ToCp932(held.toStdString());
    if (!bytes)
        return std::nullopt;
    return bytes->size() + static_cast<std::size_t>(undecoded);
}

// Takes out of text every character code page 932 cannot hold (a pair of surrogates is one
// character) and returns them, each once, in the order they came.
QStringList dropUnstorable(QString &text)
{
    QString kept;
    QStringList refused;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length
            = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                               : 1;
        const QString character = text.mid(i, length);
        if (text::utf8ToCp932(character.toStdString()))
            kept += character;
        else if (!refused.contains(character))
            refused << character;
        i += length;
    }
    text = kept;
    return refused;
}

} // namespace

// Every user edit of a QLineEdit passes its validator, which may change the text: the one place
// where typed, pasted, dropped and input-method text can be limited alike.
class Cp932InputLimit : public QValidator
{
public:
    explicit Cp932InputLimit(TEdit *edit)
        : QValidator(edit)
        , m_edit(edit)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        if (m_edit->m_settingText)
            return Acceptable;
        const QString &old = m_edit->m_shown;
        // The text after the cursor is what the edit left alone.
        qsizetype suffix = 0;
        const qsizetype suffixCap = std::min<qsizetype>(old.size(), input.size() - pos);
        while (suffix < suffixCap
               && old[old.size() - 1 - suffix] == input[input.size() - 1 - suffix])
            ++suffix;
        qsizetype prefix = 0;
        const qsizetype prefixCap = std::min(old.size(), input.size()) - suffix;
        while (prefix < prefixCap && old[prefix] == input[prefix])
            ++prefix;
        QString inserted = input.mid(prefix, input.size() - prefix - suffix);
        if (inserted.isEmpty())
            return Acceptable; // only deleted

        const qsizetype lineBreak = inserted.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (lineBreak >= 0)
            inserted.truncate(lineBreak);
        const QStringList refused = dropUnstorable(inserted);
        if (!refused.isEmpty())
            m_edit->tellRefused(refused);
        if (m_edit->m_maxLength > 0) {
            const QString kept = old.left(prefix) + old.right(suffix);
            const auto keptBytes = static_cast<qsizetype>(cp932Length(kept).value_or(0));
            const qsizetype room = m_edit->m_maxLength - keptBytes;
            while (!inserted.isEmpty()
                   && static_cast<qsizetype>(*cp932Length(inserted)) > std::max<qsizetype>(room, 0))
                inserted.chop(1);
        }
        if (inserted.isEmpty())
            return Invalid;
        input = old.left(prefix) + inserted + old.right(suffix);
        pos = static_cast<int>(prefix + inserted.size());
        return Acceptable;
    }

private:
    TEdit *m_edit;
};

TEdit::TEdit(TForm *form, const char *objectName)
    : QLineEdit(form->clientArea())
{
    setObjectName(objectName);
    setFont(form->Font()->toQFont());
    setValidator(new Cp932InputLimit(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString &shown) { m_shown = shown; });
    connect(this, &QLineEdit::textEdited, this, [this](const QString &shown) {
        // Once the user edits, the field's bytes are what it shows; a byte that did not decode
        // (shown as U+FFFD) cannot be told apart any more and goes.
        QString held = shown;
        held.remove(replacementCharacter);
        m_bytes = text::utf8ToCp932(held.toStdString()).value_or(m_bytes);
    });
}

void TEdit::SetText(const std::string &bytes)
{
    m_settingText = true;
    m_bytes = bytes.substr(0, bytes.find('\0')); // a field's text ends at its first NUL
    // It shows that text and no more: what follows a NUL must not come back with an edit.
    setText(text::toQString(m_bytes));
    m_settingText = false;
}

void TEdit::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
}

// An input method shows its candidates beside the rectangle of the cursor, below it where there
// is room. Below one field are the others: while the thread is busy (a tick), the method's
// window stays up over them after the user has moved on, and the click meant for the next
// field goes to it. So the cursor's rectangle given to the method spans the whole height of
// the form: its windows open above or below the form, never over its controls.
QVariant TEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    QVariant answer = QLineEdit::inputMethodQuery(query);
    if (query != Qt::ImCursorRectangle || !window())
        return answer;
    const QRectF cursor = answer.toRectF();
    const QPoint formTop = mapFrom(window(), QPoint(0, 0));
    return QRectF(cursor.left(), formTop.y(), cursor.width(), window()->height());
}

void TEdit::tellRefused(const QStringList &characters)
{
    const QString message = QStringLiteral("「") + characters.join(QStringLiteral("」「"))
        + QStringLiteral("」は使用できない文字です");
    QToolTip::showText(mapToGlobal(QPoint(cursorRect().left(), height())), message, this);
}

void TEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    const QString preedit = event->preeditString();
    if (!commit.isEmpty() && m_composition.isEmpty() && commit == endedComposition) {
        // That composition has ended: only what else the event brings goes on.
        endedComposition.clear();
        QInputMethodEvent rest(preedit, event->attributes());
        m_composition = preedit;
        QLineEdit::inputMethodEvent(&rest);
        event->accept();
        return;
    }
    if (!preedit.isEmpty())
        endedComposition.clear();
    else if (!m_composition.isEmpty())
        endedComposition = commit.isEmpty() ? m_composition : commit;
    m_composition = preedit;
    QLineEdit::inputMethodEvent(event);
}

// A composition still shown as the field loses the focus is over for every other field; the
// method may still commit it here (fcitx5 does, just after the focus moved).
void TEdit::focusOutEvent(QFocusEvent *event)
{
    if (!m_composition.isEmpty())
        endedComposition = m_composition;
    QLineEdit::focusOutEvent(event);
}

// Whatever this field composed before is over.
void TEdit::focusInEvent(QFocusEvent *event)
{
    m_composition.clear();
    QLineEdit::focusInEvent(event);
}
