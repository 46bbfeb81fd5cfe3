#pragma once

#include "DishModel.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class TDishPictures;

// One dish of the grid: its picture, name and unit price; touched to pick the dish.
class TDishPanel : public QAbstractButton {
    Q_OBJECT
public:
    TDishPanel(TDishPictures *pictures, QWidget *parent);
    // Shows the dish (nullptr = an empty place).
    void setDish(const TDish *dish);
    const TDish *dish() const { return dish_; }
    QString priceText() const;
    // Repaints when the panel shows this picture file.
    void pictureReady(const QString &fileName);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TDishPictures *pictures_;
    const TDish *dish_ = nullptr;
};

// The dishes in pages of 6 x 3 panels: "下一页" / "上一页" move by a page, one wheel notch by a row.
class TDishGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int Columns = 6;
    static constexpr int Rows = 3;
    static constexpr int PageSize = Columns * Rows;

    TDishGrid(TDishPictures *pictures, QWidget *parent);

    void setDishes(const QList<TDish> &dishes);
    const QList<TDish> &dishes() const { return dishes_; }
    // Index of the dish in the first panel.
    int firstShown() const { return first_; }
    TDishPanel *panel(int place) const { return panels_.at(place); }

    void nextPage() { moveBy(PageSize); }
    void previousPage() { moveBy(-PageSize); }

signals:
    void dishPicked(const TDish &dish);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    // Moves the first shown dish, stopping at either end.
    void moveBy(int count);
    void showPage();

    TDishPictures *pictures_;
    QList<TDish> dishes_;
    QList<TDishPanel *> panels_;
    int first_ = 0;
    int wheelRest_ = 0;
};
