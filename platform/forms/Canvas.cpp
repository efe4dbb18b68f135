/*
 * Copies a form's present geometry, font and colours into one stored device context, which each
 * request for a handle overwrites.
 */
#include "platform/forms/Canvas.h"

#include "platform/core/Exceptions.h"
#include "platform/drawing/SystemColors.h"
#include "platform/forms/Form.h"

TCanvas::TCanvas(TForm &form)
    : m_form(form)
{
}

HDC TCanvas::Handle()
{
    m_form.winId(); // a hidden window gets its platform window now, and stays hidden
    if (!m_form.windowHandle())
        throw Exception("デバイス コンテキストの作成に失敗しました");
    m_context.window = &m_form;
    m_context.clientArea = m_form.clientGeometry();
    m_context.font = m_form.Font()->toQFont();
    m_context.textColor = toQColor(m_form.Font()->Color());
    m_context.backgroundColor = toQColor(m_form.Color());
    // This points at a member, so the handle must not outlive the canvas.
    return &m_context;
}
