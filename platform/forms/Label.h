#pragma once

#include "platform/forms/Font.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class TForm;

// A line of text on a form. Its background is always the form's colour; with ParentFont on it
// uses the form's font, otherwise a font of its own. With AutoSize on, its size follows the text
// while its top-left corner stays put; an empty text takes the size of one blank. The size is taken
// when the label is shown, and again on every change of its text or face while it is.
class TLabel : public QWidget
{
    Q_OBJECT

public:
    TLabel(TForm *form, const char *objectName);
    ~TLabel() override;

    std::string Caption() const { return m_caption; }
    // Repaints only the old and the new rectangle, on a change.
    void SetCaption(const std::string &caption);

    // Off: the label gets a font of its own, starting as a copy of the form's.
    bool ParentFont() const { return m_ownFont == nullptr; }
    void SetParentFont(bool parentFont);
    TFont *Font() const; // the form's font when ParentFont is on

    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);

    void SetHint(const std::string &hint); // shown as a tooltip

    // Called by the form when its font changed while ParentFont is on.
    void parentFontChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fontChanged();
    void adjust();
    void measure();

    TForm *m_form;
    std::unique_ptr<TFont> m_ownFont;
    std::string m_caption;
    QString m_shown; // the caption as Qt shows it
    QFont m_measuredFont; // the face the size was last taken in
    bool m_sizeStale = true; // the text or the face changed since the size was taken
    bool m_autoSize = true;
};

// Visits the labels placed straight on a window (not those inside other controls).
void forEachLabel(QWidget &window, const std::function<void(TLabel &)> &visit);
