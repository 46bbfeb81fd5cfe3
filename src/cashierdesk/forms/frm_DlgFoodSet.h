#pragma once

#include "MasterDataEditor.h"

class TDishPictureButton;

// "菜品信息设置": the dishes, one at a time in the form with the dish's picture, all of them in the grid below.
class TfrmDlgFoodSet : public TMasterDataEditor {
    Q_OBJECT
public:
    explicit TfrmDlgFoodSet(QWidget *parent = nullptr);

    TDishPictureButton *imgFood = nullptr; // 点击添加图片
    // Only while a dish is edited: offers a picture file, shows it, then saves the picture shown under the pictures
    // folder with a new name, which the dish takes.
    void imgFoodClick();

protected:
    void FormShow() override;
    void showRow() override;
};
