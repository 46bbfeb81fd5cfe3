/*
 * Edits the dish categories through TMasterDataEditor with a grid-only layout over
 * TMasterTable::FoodTypes, whose columns are 分类名称, 排序号 and 说明, at a starting size of 900 by 620.
 */
#include "frm_DlgFoodType.h"

namespace {

TEditorLayout Layout() {
    return GridEditorLayout(QStringLiteral("菜品分类设置"), QStringLiteral("菜品的分类设置"), TMasterTable::FoodTypes,
                            {{QStringLiteral("typename"), QStringLiteral("分类名称"), {}},
                             {QStringLiteral("sortno"), QStringLiteral("排序号"), {}},
                             {QStringLiteral("remark"), QStringLiteral("说明"), {}}});
}

} // namespace

TfrmDlgFoodType::TfrmDlgFoodType(QWidget *parent) : TMasterDataEditor(Layout(), parent) {
    resize(900, 620);
}
