#include "page/page_form.h"

#include "storage/file_identity.h"
#include "util/error.h"
#include "util/hextext.h"
#include "util/stringgrid.h"
#include "util/uiseam.h"

#include <QCloseEvent>
#include <QFile>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <cstring>

using QV::util::byteText;
using QV::util::offsetText;

bool TPageForm::editsSheetShowing() const { return PageControl2->currentWidget() == EditsSheet; }

int TPageForm::currentEditRow() const { return EditGrid->currentRow(); }

void TPageForm::FillEditGrid()
{
    if (!Edits.hasEdits()) {
        EditGrid->setRowCount(2);
        for (int c = 0; c < 3; ++c)
            EditGrid->setCellText(1, c, QString());
        // The empty row is no edit: nothing in it is current or selected.
        EditGrid->setCurrentCell(-1, -1);
        EditGrid->clearSelection();
        return;
    }
    EditGrid->setRowCount(int(Edits.editCount() + 1));
    int r = 1;
    int current = -1;
    for (const auto& [offset, value] : Edits) {
        EditGrid->setCellText(r, 0, offsetText(offset));
        EditGrid->setCellText(r, 1, byteText(originalByte(offset)));
        EditGrid->setCellText(r, 2, byteText(value));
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
    if (Edits.hasEdits()) {
        auto& imp = File.imp();
        // On any failure the edits stay pending, so a later commit writes them
        // again; a half filled window must not reach the disk on its own.
        auto dropHalfWritten = qScopeGuard([&imp] { imp.discardWindow(); });
        try {
            // Every window that takes edits is read from the file during this
            // commit: a window read earlier may predate another page's commit
            // to the same file, and writing it back would undo that commit.
            imp.discardWindow();
            // Writing into a file that was replaced or removed would lose the
            // edits without a word; a resized one no longer matches the view.
            imp.checkUnchanged();
            for (const auto& [offset, value] : Edits)
                (File.begin() + offset).writeByte(value);
            imp.commit();
        } catch (const QV::util::Error& e) {
            // With several pages saved at once, say which file failed.
            if (!std::strchr(e.what(), '\n'))
                throw QV::util::Error(QV::util::failureText(e.what(), Path, QV::util::systemReason(imp.lastErrno())));
            throw;
        }
        dropHalfWritten.dismiss();
        // The bytes are on storage now: they are no longer pending, whatever
        // the reopen below says.
        Edits.clearEdits();
        const int64_t top = TopOffset();
        try {
            File.reopen(Path, ReadOnly);
            TopPosition = File.begin() + top;
        } catch (const QV::util::Error&) {
            // The page goes on with its old file object, which holds the new bytes.
            RedrawGrids();
            FillEditGrid();
            throw QV::util::Error(QV::util::failureText(
                QV::util::errors::CantOpen, Path, "the edits were saved, but the file could not be opened again"));
        }
    }
    RedrawGrids();
    FillEditGrid();
}

bool TPageForm::ConfirmSave()
{
    if (!Edits.hasEdits())
        return true;
    const auto answer = ui_.confirm(this,
                                    QStringLiteral("File was modified. Would you like to save changes?\n")
                                        + QFile::decodeName(QByteArray::fromStdString(Path)));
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
    if (!ConfirmSave())
        return;
    event->accept();
    // Closed for good: the page and its file go, not only out of sight.
    deleteLater();
}
