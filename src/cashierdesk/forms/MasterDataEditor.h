#pragma once

#include "MasterDataSet.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QTableView>

class QAction;
class QBoxLayout;
class QHBoxLayout;
class QLayout;
class QLabel;
class QPushButton;
class TOnScreenKeypad;

// The commands of the master-data editors.
enum class TEditCommand { Exit, First, Prior, Next, Last, Reload, New, Delete, Cancel, Save, Edit };

// A command as a tool button shows it and, when menu is not empty, as an entry of the grid's context menu.
struct TCommandText {
    TEditCommand command;
    QString button;
    QString menu;
};

// A field of an editor's form, named by its label.
struct TFormField {
    enum class TKind { Line, Number, Choice, OpenChoice, Check, Date };
    QString field;
    QString label;
    TKind kind = TKind::Line;
    QStringList choices; // Choice: the only values; OpenChoice: offered, anything may be typed
    QString checkText;   // Check: the box's own text
};

// What an editor shows and edits.
struct TEditorLayout {
    QString caption;
    QString header;
    TMasterTable table;
    QList<TGridColumn> grid;
    QList<TCommandText> commands;
    QList<TFormField> form; // empty: the grid itself is edited
    QString deleteQuestion;
    QString cancelQuestion; // empty: cancelling asks nothing
};

// An editor edited in its grid: its tool buttons and the grid's context menu ("添加分类", "修改分类", "保存数据",
// "刷新数据", "删除分类", as the station has always named them in every grid editor), the delete question.
TEditorLayout GridEditorLayout(const QString &caption, const QString &header, TMasterTable table,
                               const QList<TGridColumn> &grid);
// The tool bar of an editor with a form: exit, moving, reload, new, delete, cancel, save, edit.
QList<TCommandText> RecordEditorCommands();

// The grid of an editor: rows a finger can pick, pick lists and number fields in the cells of the edited row.
class TMasterGrid : public QTableView {
    Q_OBJECT
public:
    explicit TMasterGrid(TMasterDataSet *set, QWidget *parent = nullptr);
    // Hands the value of a cell still being typed to the data set.
    void commitEditing();
    void noteEditor(QWidget *editor) { editor_ = editor; }
    // A cell is open for typing.
    bool editingCell() const { return state() == EditingState; }

private:
    QPointer<QWidget> editor_;
};

// One master-data editor: a header, a tool bar of commands, the grid over the table and, for editors with a form,
// the fields of the current row (read-only until new or edit). Buttons and menu entries follow the data set: when
// it is closed nothing, when empty only reload and new, while browsing moving, edit, new, delete and reload (first
// and previous off at the first row, next and last off at the last), while a row is edited only save and cancel.
// Delete and cancel ask first; a save or delete that the database refuses keeps the row as it was. The on-screen
// keypad shows while a row is edited. The data set opens each time the editor shows and closes when it closes.
class TMasterDataEditor : public QDialog {
    Q_OBJECT
public:
    TMasterDataEditor(const TEditorLayout &layout, QWidget *parent = nullptr);

    TMasterDataSet *dataSet() const { return set_; }
    TMasterGrid *grid() const { return grid_; }
    TOnScreenKeypad *keypad() const { return keypad_; }
    QLabel *header() const { return header_; }
    QPushButton *button(TEditCommand command) const { return buttons_.value(int(command)); }
    QAction *menuEntry(TEditCommand command) const { return menu_.value(int(command)); }
    // The form's control of a column (a QLineEdit, QComboBox, QCheckBox or QDateEdit).
    QWidget *field(const QString &name) const { return fields_.value(name); }

    // Runs a command as its button does.
    void run(TEditCommand command);

    void setVisible(bool visible) override;
    void done(int result) override;

protected:
    // Opens the data set; a failure is told. Editors that read more first extend it.
    virtual void FormShow();
    // Adds a tool button of the editor's own after the commands.
    QPushButton *addToolButton(const QString &text, const char *name);
    // Where an editor puts a control beside the form.
    QBoxLayout *formSide() const { return formSide_; }
    // Fills a choice field anew (the current value stays shown).
    void setChoices(const QString &field, const QStringList &choices);
    // Shows the current row in the form; editors that show more extend it.
    virtual void showRow();

private:
    QLayout *makeForm();
    QWidget *makeField(const TFormField &field);
    void writeForm();
    void updateCommands();
    bool ask(const QString &question) const;

    TEditorLayout layout_;
    TMasterDataSet *set_;
    TMasterGrid *grid_;
    TOnScreenKeypad *keypad_;
    QLabel *header_;
    QHBoxLayout *toolBar_;
    QBoxLayout *formSide_ = nullptr;
    QHash<int, QPushButton *> buttons_;
    QHash<int, QAction *> menu_;
    QHash<QString, QWidget *> fields_;
};
