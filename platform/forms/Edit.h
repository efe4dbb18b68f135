#pragma once

#include <QLineEdit>
#include <QStringList>
#include <string>

class TForm;

// A one-line text field on a form, in the form's font. Its text is code page 932 bytes: the field
// hands back exactly what it was given until the user edits it (bytes that do not decode
// included), and text the program sets is never cut but ends at its first NUL byte, as every
// window text does. What the user types, pastes, drops or
// commits through an input method is cut to MaxLength bytes of code page 932 (a double-byte
// character counts two) and stops at a line break; a character code page 932 cannot hold is left
// out, and the field tells which in a balloon below itself ("「ゔ」は使用できない文字です").
//
// A composition lands only in the field where it was typed, and one the user cancelled never
// lands: a commit that reaches a field with no composition of its own and repeats a composition
// that has ended (cancelled, or committed where it was typed) is refused. Some input method
// contexts hand such a composition over again at the next focus move.
class TEdit : public QLineEdit
{
    Q_OBJECT

public:
    TEdit(TForm *form, const char *objectName);

    std::string Text() const { return m_bytes; }
    void SetText(const std::string &bytes);

    // 0: no limit.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int bytes) { m_maxLength = bytes; }

    void SetBounds(int left, int top, int width, int height);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class Cp932InputLimit;

    // Shows which characters were left out of what the user entered.
    void tellRefused(const QStringList &characters);

    QString m_composition; // the input method's composition shown in this field

    std::string m_bytes;
    QString m_shown; // the text before the change under validation
    int m_maxLength = 0;
    bool m_settingText = false;
};
