#pragma once

#include "platform/text/TextToQString.h"

#include <string>

// The properties a push button and a radio button share, on the Qt button class below them.
template<class QtButton> class ButtonProperties : public QtButton
{
public:
    using QtButton::QtButton;

    void SetCaption(const std::string &caption) // code page 932
    {
        this->setText(text::toQString(caption));
    }
    void SetBounds(int left, int top, int width, int height)
    {
        this->setGeometry(left, top, width, height);
    }
    void SetHint(const std::string &hint) // code page 932, shown as a tooltip
    {
        this->setToolTip(text::toQString(hint));
    }
};
