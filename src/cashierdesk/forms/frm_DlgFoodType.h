#pragma once

#include "MasterDataEditor.h"

// "菜品分类设置": the dish categories, edited in the grid.
class TfrmDlgFoodType : public TMasterDataEditor {
    Q_OBJECT
public:
    explicit TfrmDlgFoodType(QWidget *parent = nullptr);
};
