#pragma once

#include "platform/drawing/DeviceContext.h"

class TForm;

// A form's drawing surface. The canvas font is the form's font and the brush the form's colour,
// both taken at the moment Handle is asked for.
class TCanvas
{
public:
    explicit TCanvas(TForm &form);

    // The client area, set up for text: the form's font, its colour as text colour and the form's
    // colour as opaque background, system colours looked up now. Creates the platform window,
    // still hidden, if there is none yet. Raises Exception when no surface can be had. Valid until
    // the next call.
    HDC Handle();

private:
    TForm &m_form;
    DeviceContext m_context;
};
