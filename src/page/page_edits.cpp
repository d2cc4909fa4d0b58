#include "page/page_form.h"

#include "util/hextext.h"
#include "util/uiseam.h"

#include <QCloseEvent>
#include <QFile>
#include <QTabWidget>
#include <QTableWidget>

using QV::util::byteText;
using QV::util::offsetText;

namespace {

void setCell(QTableWidget* grid, int row, int col, const QString& text)
{
    if (auto* item = grid->item(row, col))
        item->setText(text);
    else
        grid->setItem(row, col, new QTableWidgetItem(text));
}

} // namespace

bool TPageForm::editsSheetShowing() const { return PageControl2->currentWidget() == EditsSheet; }

int TPageForm::currentEditRow() const { return EditGrid->currentRow(); }

void TPageForm::FillEditGrid()
{
    if (!Edits.hasEdits()) {
        EditGrid->setRowCount(2);
        for (int c = 0; c < 3; ++c)
            setCell(EditGrid, 1, c, QString());
        return;
    }
    EditGrid->setRowCount(int(Edits.editCount() + 1));
    int r = 1;
    int current = -1;
    for (const auto& [offset, value] : Edits) {
        setCell(EditGrid, r, 0, offsetText(offset));
        setCell(EditGrid, r, 1, byteText(originalByte(offset)));
        setCell(EditGrid, r, 2, byteText(value));
        if (offset == CursorOffset)
            current = r;
        ++r;
    }
    if (current > 0)
        EditGrid->setCurrentCell(current, 0);
}

void TPageForm::SelectEditRow()
{
    if (!editsSheetShowing())
        return;
    const auto i = Edits.editIndex(CursorOffset);
    if (i && *i + 1 < EditGrid->rowCount())
        EditGrid->setCurrentCell(int(*i + 1), EditGrid->currentColumn() < 0 ? 0 : EditGrid->currentColumn());
}

void TPageForm::GotoBtnClick()
{
    const int r = currentEditRow();
    if (r < 1 || r > Edits.editCount())
        return;
    GotoOffset(Edits.nthEdit(r - 1).first);
}

void TPageForm::DeleteRowBtnClick()
{
    const int r = currentEditRow();
    if (r < 1 || r > Edits.editCount())
        return;
    Edits.removeEdit(Edits.nthEdit(r - 1).first);
    FillEditGrid();
    RedrawGrids();
    UpdateCommonTypes(CursorOffset);
}

void TPageForm::DeleteAllBtnClick()
{
    Edits.clearEdits();
    FillEditGrid();
    RedrawGrids();
    UpdateCommonTypes(CursorOffset);
}

void TPageForm::CommitBtnClick() { CommitEdits(); }

void TPageForm::EditsSheetShow() { FillEditGrid(); }

void TPageForm::CommitEdits()
{
    auto& imp = File.imp();
    try {
        // Every window that takes edits is read from the file during this
        // commit: a window read earlier may predate another page's commit to
        // the same file, and writing it back would undo that commit.
        imp.discardWindow();
        for (const auto& [offset, value] : Edits)
            (File.begin() + offset).writeByte(value);
        if (Edits.hasEdits()) {
            const int64_t top = TopOffset();
            File.reopen(Path, ReadOnly);
            TopPosition = File.begin() + top;
        }
    } catch (...) {
        // The edits stay pending, so a later commit writes them again; a half
        // filled window must not reach the disk on its own.
        File.imp().discardWindow();
        throw;
    }
    Edits.clearEdits();
    RedrawGrids();
    FillEditGrid();
}

bool TPageForm::ConfirmSave()
{
    if (!Edits.hasEdits())
        return true;
    const auto answer = ui_.confirm(
        this, QStringLiteral("File was modified. Would you like to save changes?\n") + QFile::decodeName(QByteArray::fromStdString(Path)));
    if (answer == QMessageBox::Yes) {
        CommitBtnClick();
        return true;
    }
    return answer == QMessageBox::No;
}

void TPageForm::closeEvent(QCloseEvent* event)
{
    // Stays refused if a failed commit escapes the question.
    event->ignore();
    if (ConfirmSave())
        event->accept();
}
