/*
 * Builds the master-data editor dialog around a TMasterDataSet. It has a tool bar of command
 * buttons, mirrored as context-menu actions on the grid, a TMasterGrid whose delegate supplies
 * cell editors, and, when the layout has form fields, a two-column form for the current row.
 * Buttons and menu entries all go through run(), which moves, appends, edits, posts, cancels or
 * removes rows in the data set. The data set's currentChanged and stateChanged signals then drive
 * showRow, keypad and grid visibility, and updateCommands, so what the screen offers follows the
 * data set rather than the last command. The data set opens when the dialog goes from hidden to
 * shown and closes in done.
 */
#include "MasterDataEditor.h"

#include "Clock.h"
#include "HeaderBand.h"
#include "OnScreenKeypad.h"
#include "Prompts.h"
#include "utFunctions.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Caption of the error boxes shown when opening or reloading the data set fails.
const QString Caption = QStringLiteral("提示");
// Used both as the grid's row height and as the minimum height of form fields.
constexpr int FieldHeight = 44;

// Only what a number column can hold is typed into a number field.
QValidator *NumberValidator(TValueKind kind, QObject *parent) {
    // Allows up to nine integer digits with an optional minus sign; Real also allows up to four
    // decimals. For example, "-12.5" is accepted for Real, while a fifth decimal is rejected as it
    // is typed.
    const QString pattern =
        kind == TValueKind::Real ? QStringLiteral("-?\\d{0,9}(\\.\\d{0,4})?") : QStringLiteral("-?\\d{0,9}");
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

// A combo box showing a value, also one that is not among its choices (kept, not lost at the next save).
void ShowChoice(QComboBox *box, const QString &text) {
    int index = box->findText(text);
    // A missing value is appended and selected. Otherwise a non-editable box would sit at index
    // -1, show nothing, and save an empty text.
    if (index < 0 && !text.isEmpty()) {
        box->addItem(text);
        index = box->count() - 1;
    }
    if (box->isEditable())
        box->setEditText(text);
    else
        box->setCurrentIndex(index);
}

// The cells of the edited row: a pick list where the column has one, else a field for its kind.
class TMasterDelegate : public QStyledItemDelegate {
public:
    TMasterDelegate(TMasterDataSet *set, TMasterGrid *grid) : QStyledItemDelegate(grid), set_(set), grid_(grid) {}

    // Each cell gets a combo box when its column has picks, and a line edit otherwise.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
        const TGridColumn &column = set_->gridColumn(index.column());
        QWidget *editor = nullptr;
        if (!column.picks.isEmpty()) {
            auto *box = new QComboBox(parent);
            for (const TPick &pick : column.picks)
                box->addItem(pick.text);
            editor = box;
        } else {
            auto *line = new QLineEdit(parent);
            const TValueKind kind = set_->columnKind(column.field);
            // Other value kinds get a line edit without a validator.
            if (kind == TValueKind::Whole || kind == TValueKind::Real)
                line->setValidator(NumberValidator(kind, line));
            editor = line;
        }
        editor->setAccessibleName(column.title);
        // Recorded so that commitEditing can push a half-typed value before a save or when editing
        // ends.
        grid_->noteEditor(editor);
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto *box = qobject_cast<QComboBox *>(editor))
            ShowChoice(box, text);
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(text);
    }
    // Both editor types write back plain text, whatever the column's kind.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentText());
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            model->setData(index, line->text());
    }

private:
    TMasterDataSet *set_;
    TMasterGrid *grid_;
};

QPushButton *ToolButton(QWidget *parent, const QString &text) {
    auto *button = new QPushButton(text, parent);
    button->setMinimumSize(96, 56);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TEditorLayout GridEditorLayout(const QString &caption, const QString &header, TMasterTable table,
                               const QList<TGridColumn> &grid) {
    using C = TEditCommand;
    TEditorLayout layout;
    layout.caption = caption;
    layout.header = header;
    layout.table = table;
    layout.grid = grid;
    // Cancel has no menu text, so the context menu gets five entries and cancelling is possible
    // only from the tool bar.
    layout.commands = {{C::New, QStringLiteral("新增"), QStringLiteral("添加分类")},
                       {C::Edit, QStringLiteral("修改"), QStringLiteral("修改分类")},
                       {C::Save, QStringLiteral("保存数据"), QStringLiteral("保存数据")},
                       {C::Cancel, QStringLiteral("取消"), {}},
                       {C::Reload, QStringLiteral("刷新数据"), QStringLiteral("刷新数据")},
                       {C::Delete, QStringLiteral("删除"), QStringLiteral("删除分类")}};
    layout.deleteQuestion = QStringLiteral("你是否真的要删除选择的分类？");
    return layout;
}

QList<TCommandText> RecordEditorCommands() {
    using C = TEditCommand;
    // None of these commands has a menu text, so editors using this list get no context-menu
    // entries.
    return {{C::Exit, QStringLiteral("退出"), {}},    {C::First, QStringLiteral("首条"), {}},
            {C::Prior, QStringLiteral("上一条"), {}}, {C::Next, QStringLiteral("下一条"), {}},
            {C::Last, QStringLiteral("末条"), {}},    {C::Reload, QStringLiteral("刷新"), {}},
            {C::New, QStringLiteral("新增"), {}},     {C::Delete, QStringLiteral("删除"), {}},
            {C::Cancel, QStringLiteral("取消"), {}},  {C::Save, QStringLiteral("保存"), {}},
            {C::Edit, QStringLiteral("修改"), {}}};
}

TMasterGrid::TMasterGrid(TMasterDataSet *set, QWidget *parent) : QTableView(parent) {
    setModel(set);
    setItemDelegate(new TMasterDelegate(set, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A cell of the edited row opens when it is touched; other rows only move the current row.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed);
    verticalHeader()->setDefaultSectionSize(FieldHeight);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setMinimumSectionSize(110);
}

// editor_ is cleared before committing, so a call re-entered from commitData or closeEditor finds
// nothing to commit. QPointer becomes null once Qt deletes the editor, so a cell that is already
// closed is skipped.
void TMasterGrid::commitEditing() {
    if (!editor_)
        return;
    QWidget *editor = editor_;
    editor_ = nullptr;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

TMasterDataEditor::TMasterDataEditor(const TEditorLayout &layout, QWidget *parent)
    : QDialog(parent), layout_(layout), set_(new TMasterDataSet(layout.table, layout.grid, this)) {
    setWindowTitle(layout.caption);
    setModal(true);
    QFont big = font();
    big.setPointSize(13);
    setFont(big);
    // Grid cells are made editable only for editors without a form.
    set_->setEditableInGrid(layout.form.isEmpty());

    // An empty header falls back to the caption.
    header_ = HeaderBand(layout.header.isEmpty() ? layout.caption : layout.header, this);

    grid_ = new TMasterGrid(set_, this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setAccessibleName(layout.caption);
    grid_->setMinimumHeight(220);
    // ActionsContextMenu turns the actions added to the grid below into its context menu.
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);

    toolBar_ = new QHBoxLayout;
    toolBar_->setSpacing(6);
    for (const TCommandText &command : layout.commands) {
        QPushButton *button = ToolButton(this, command.button);
        // Buttons and menu entries both call run, so a command behaves the same from either place.
        connect(button, &QPushButton::clicked, this, [this, c = command.command] { run(c); });
        // Keyed by the command's int value. If a command is listed twice, both buttons appear, but
        // only the last one is kept here and updated by updateCommands.
        buttons_.insert(int(command.command), button);
        toolBar_->addWidget(button);
        if (command.menu.isEmpty())
            continue;
        auto *entry = new QAction(command.menu, grid_);
        connect(entry, &QAction::triggered, this, [this, c = command.command] { run(c); });
        grid_->addAction(entry);
        menu_.insert(int(command.command), entry);
    }
    // addToolButton inserts its buttons in front of this trailing stretch.
    toolBar_->addStretch();

    keypad_ = new TOnScreenKeypad(this);
    // Hidden until a row is edited; the stateChanged handler shows and hides it.
    keypad_->hide();

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 12);
    body->addLayout(toolBar_);
    if (!layout.form.isEmpty())
        body->addLayout(makeForm());
    body->addWidget(grid_, 1);
    body->addWidget(keypad_);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(header_);
    outer->addLayout(body);

    // When the data set refuses the new row, the grid is put back on the data set's current row.
    // This is queued because changing the current index from inside currentRowChanged would
    // re-enter the selection model.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &now) {
        if (now.isValid() && !set_->setCurrent(now.row()))
            QMetaObject::invokeMethod(
                this, [this] { grid_->setCurrentIndex(set_->index(set_->current(), 0)); }, Qt::QueuedConnection);
    });
    connect(set_, &TMasterDataSet::currentChanged, this, [this] {
        // Keeps the grid's column when following the data set's row. A grid with no current cell
        // reports column -1, which std::max turns into 0.
        if (set_->current() >= 0 && grid_->currentIndex().row() != set_->current())
            grid_->setCurrentIndex(set_->index(set_->current(), std::max(0, grid_->currentIndex().column())));
        showRow();
        updateCommands();
    });
    connect(set_, &TMasterDataSet::stateChanged, this, [this] {
        // Once editing ends, any cell still open is committed and closed.
        if (!set_->editing())
            grid_->commitEditing();
        keypad_->setVisible(set_->editing());
        // With a form the row is typed there; the keypad takes the grid's place meanwhile.
        grid_->setVisible(layout_.form.isEmpty() || !set_->editing());
        showRow();
        updateCommands();
    });
    updateCommands();
}

QLayout *TMasterDataEditor::makeForm() {
    // Two columns of fields beside each other, then what the editor adds.
    QFormLayout *columns[2] = {new QFormLayout, new QFormLayout};
    for (QFormLayout *column : columns) {
        column->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        column->setVerticalSpacing(6);
    }
    // The first half, rounded up, goes in the left column. With 5 fields, half is 3, so fields 0
    // to 2 go left and 3 to 4 go right.
    const qsizetype half = (layout_.form.size() + 1) / 2;
    for (qsizetype i = 0; i < layout_.form.size(); ++i) {
        const TFormField &field = layout_.form.at(i);
        columns[i < half ? 0 : 1]->addRow(field.label, makeField(field));
    }
    auto *row = new QHBoxLayout;
    row->addLayout(columns[0]);
    row->addSpacing(16);
    row->addLayout(columns[1]);
    row->addSpacing(16);
    // formSide_ stays null for editors without a form, so formSide() returns null for them.
    formSide_ = new QVBoxLayout;
    row->addLayout(formSide_);
    row->addStretch();
    return row;
}

QWidget *TMasterDataEditor::makeField(const TFormField &field) {
    QWidget *control = nullptr;
    switch (field.kind) {
    case TFormField::TKind::Line:
    case TFormField::TKind::Number: {
        auto *line = new QLineEdit(this);
        if (field.kind == TFormField::TKind::Number)
            line->setValidator(NumberValidator(set_->columnKind(field.field), line));
        control = line;
        break;
    }
    case TFormField::TKind::Choice:
    case TFormField::TKind::OpenChoice: {
        auto *box = new QComboBox(this);
        // Only OpenChoice lets text outside the choices be typed.
        box->setEditable(field.kind == TFormField::TKind::OpenChoice);
        box->addItems(field.choices);
        control = box;
        break;
    }
    case TFormField::TKind::Check:
        control = new QCheckBox(field.checkText, this);
        control->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 32px; height: 32px; }"));
        break;
    case TFormField::TKind::Date: {
        auto *date = new QDateEdit(this);
        date->setCalendarPopup(true); // a touch on the date opens a calendar large enough for a finger
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->calendarWidget()->setMinimumSize(440, 340);
        control = date;
        break;
    }
    }
    control->setObjectName(field.field);
    control->setMinimumSize(240, FieldHeight);
    // Keyed by column name; showRow, writeForm, setChoices and field() look controls up here.
    fields_.insert(field.field, control);
    return control;
}

void TMasterDataEditor::setChoices(const QString &field, const QStringList &choices) {
    auto *box = qobject_cast<QComboBox *>(fields_.value(field));
    if (!box)
        return;
    // Signals are blocked while the box is refilled. showRow then puts the row's value back,
    // appending it if the new list lacks it.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(choices);
    showRow();
}

void TMasterDataEditor::showRow() {
    const bool editing = set_->editing();
    for (const TFormField &field : layout_.form) {
        QWidget *control = fields_.value(field.field);
        // Blocked so that filling a control from the row does not emit its change signals.
        const QSignalBlocker blocker(control);
        const QVariant value = set_->value(field.field);
        if (auto *line = qobject_cast<QLineEdit *>(control)) {
            line->setText(set_->displayText(field.field, value));
            line->setReadOnly(!editing);
            // A field that cannot be typed into does not look like one.
            QPalette look = palette();
            if (!editing)
                look.setColor(QPalette::Base, QColor(0xec, 0xec, 0xec));
            line->setPalette(look);
            continue;
        }
        if (auto *box = qobject_cast<QComboBox *>(control))
            ShowChoice(box, value.toString());
        else if (auto *check = qobject_cast<QCheckBox *>(control))
            check->setChecked(value.toInt() != 0);
        else if (auto *date = qobject_cast<QDateEdit *>(control))
            // A member without a date joins today.
            date->setDate(value.isNull() ? Now().date()
                                         : QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd")));
        // Line fields are skipped by the continue above, so they stay enabled and only become
        // read-only; every other control is disabled outside editing.
        control->setEnabled(editing);
    }
}

// A check box writes a bool and a date field a QDate; line edits and combo boxes write their text.
void TMasterDataEditor::writeForm() {
    for (const TFormField &field : layout_.form) {
        QWidget *control = fields_.value(field.field);
        if (auto *line = qobject_cast<QLineEdit *>(control))
            set_->setValue(field.field, line->text());
        else if (auto *box = qobject_cast<QComboBox *>(control))
            set_->setValue(field.field, box->currentText());
        else if (auto *check = qobject_cast<QCheckBox *>(control))
            set_->setValue(field.field, check->isChecked());
        else if (auto *date = qobject_cast<QDateEdit *>(control))
            set_->setValue(field.field, date->date());
    }
}

void TMasterDataEditor::updateCommands() {
    using C = TEditCommand;
    const bool open = set_->state() != TMasterDataSet::TState::Closed;
    const bool editing = set_->editing();
    // With no current row, current is -1, so atFirst is true. With zero rows, atLast is also true
    // because -1 >= -1. With 3 rows and current 2, Next and Last are off.
    const bool rows = set_->size() > 0 && set_->current() >= 0;
    const bool atFirst = set_->current() <= 0;
    const bool atLast = set_->current() >= set_->size() - 1;
    auto enabled = [&](C command) {
        switch (command) {
        case C::Exit:
            return true;
        case C::Save:
        case C::Cancel:
            return open && editing;
        case C::New:
        case C::Reload:
            return open && !editing;
        case C::First:
        case C::Prior:
            return open && !editing && rows && !atFirst;
        case C::Next:
        case C::Last:
            return open && !editing && rows && !atLast;
        case C::Edit:
        case C::Delete:
            return open && !editing && rows;
        }
        // Reached only for a value outside the enum.
        return false;
    };
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it)
        it.value()->setEnabled(enabled(C(it.key())));
    for (auto it = menu_.cbegin(); it != menu_.cend(); ++it)
        it.value()->setEnabled(enabled(C(it.key())));
}

// Only an explicit No refuses; any other result of the box counts as Yes.
bool TMasterDataEditor::ask(const QString &question) const {
    return ShowMsgBox(question, QApplication::applicationDisplayName(),
                      MsgBox::YesNo | MsgBox::IconQuestion | MsgBox::DefButton2) != MsgBox::IdNo;
}

void TMasterDataEditor::run(TEditCommand command) {
    using C = TEditCommand;
    switch (command) {
    case C::Exit:
        reject();
        return;
    case C::First:
        // These cases do no range check; the disabled buttons are what keep Prior and Next from
        // going past the ends.
        set_->setCurrent(0);
        return;
    case C::Prior:
        set_->setCurrent(set_->current() - 1);
        return;
    case C::Next:
        set_->setCurrent(set_->current() + 1);
        return;
    case C::Last:
        set_->setCurrent(set_->size() - 1);
        return;
    case C::Reload:
        if (!set_->refresh())
            ShowMsgBox(QStringLiteral("出错，打开数据集出错！"), Caption, MsgBox::OK);
        return;
    case C::New:
    case C::Edit:
        if (command == C::New)
            set_->append();
        else
            set_->edit();
        // When append or edit leaves the set out of editing, no control gets focus.
        if (!set_->editing())
            return;
        if (!layout_.form.isEmpty()) {
            fields_.value(layout_.form.first().field)->setFocus();
        } else {
            const QModelIndex first = set_->index(set_->current(), 0);
            grid_->setFocus();
            grid_->setCurrentIndex(first); // opens the cell when the current cell moved
            // When the current index did not move, the CurrentChanged trigger does not fire, so
            // the cell is opened explicitly.
            if (!grid_->editingCell())
                grid_->edit(first);
        }
        return;
    case C::Save:
        // The open cell is committed before posting so its last typed value is included. The form
        // is copied into the row only while the row is still being edited.
        grid_->commitEditing();
        if (!layout_.form.isEmpty() && set_->editing())
            writeForm();
        set_->post();
        return;
    case C::Cancel:
        // Outside editing nothing happens; inside editing the question is asked only when the
        // layout sets one.
        if (set_->editing() && (layout_.cancelQuestion.isEmpty() || ask(layout_.cancelQuestion)))
            set_->cancel();
        return;
    case C::Delete:
        if (set_->current() >= 0 && ask(layout_.deleteQuestion))
            set_->remove();
        return;
    }
}

QPushButton *TMasterDataEditor::addToolButton(const QString &text, const char *name) {
    QPushButton *button = ToolButton(this, text);
    button->setObjectName(QLatin1String(name));
    // count() - 1 is the index of the trailing stretch, so the new button lands after all command
    // buttons.
    toolBar_->insertWidget(toolBar_->count() - 1, button);
    return button;
}

void TMasterDataEditor::setVisible(bool visible) {
    // FormShow runs only on the change from hidden to shown, before the dialog appears, so
    // repeated show calls do not reopen the data set.
    if (visible && !isVisible())
        FormShow();
    QDialog::setVisible(visible);
}

void TMasterDataEditor::FormShow() {
    if (!set_->open())
        ShowMsgBox(QStringLiteral("出错，打开数据集出错！"), Caption, MsgBox::OK);
}

void TMasterDataEditor::done(int result) {
    // Like closing a data set: a row not saved is dropped.
    set_->close();
    // The data set is already closed when the dialog's result is delivered.
    QDialog::done(result);
}
