#pragma once

#include "MasterDataEditor.h"

// "会员管理": the members, one at a time in the form, all of them in the grid below. A new member starts as
// "会员" + a number, "新会员", 100 points; a member is saved only with a mobile number as member number.
class TfrmDlgNameCard : public TMasterDataEditor {
    Q_OBJECT
public:
    explicit TfrmDlgNameCard(QWidget *parent = nullptr);
};
