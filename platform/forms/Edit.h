#pragma once

#include <QLineEdit>
#include <string>

class TForm;

// A one-line text field on a form, in the form's font. Its text is code page 932 bytes: the field
// hands back exactly what it was given until the user edits it (bytes that do not decode
// included), and text the program sets is never cut but ends at its first NUL byte, as every
// window text does. What the user types, pastes, drops or
// commits through an input method is cut to MaxLength bytes of code page 932 (a double-byte
// character counts two), stops at a line break, and is refused whole when it holds a character
// code page 932 cannot.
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

private:
    friend class Cp932InputLimit;

    std::string m_bytes;
    QString m_shown; // the text before the change under validation
    int m_maxLength = 0;
    bool m_settingText = false;
};
