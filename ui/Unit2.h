#pragma once

#include "platform/forms/Button.h"
#include "platform/forms/ColorDialog.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"

#include <functional>
#include <string_view>

// The settings window: the three words, stored by "設定完了", and the three colours of the display
// window, stored and applied at once by the colour buttons. It keeps no setting of its own beyond
// what the user has typed and not yet stored.
class TForm2 : public TForm
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    TLabel *Label1;
    TLabel *Label2;
    TEdit *Edit2;
    TEdit *Edit3;
    TEdit *Edit4;
    TButton *Button2;
    TEdit *Edit5;
    TColorDialog *ColorDialog1;
    TButton *Button1;
    TButton *Button3;
    TButton *Button4;

    void Button2Click();
    void FormCreate();
    void Button1Click();
    void Button3Click();
    void Button4Click();

private:
    // The colour buttons' one procedure: choose, store under section/key 1, then apply.
    void storeChosenColor(std::string_view section, const std::function<void(TColor)> &apply);
};

extern TForm2 *Form2;
