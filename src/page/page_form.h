#pragma once
#include "edits/edit_map.h"
#include "page/geometry.h"
#include "storage/file64.h"
#include "util/bitmap.h"
#include "util/stringgrid.h"

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <string>

class QLabel;
class QPainter;
class QScrollBar;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace QV::util {
class CellGrid;
class UiSeam;
} // namespace QV::util

using QV::util::BitmapPtr;

// The editor page of one open file: the hex and text grids, the scroll bar,
// the data inspector and the list of pending edits.
class TPageForm : public QWidget {
    Q_OBJECT
public:
    // owner: the tab sheet the page fills. Throws the file's failure when the
    // file cannot be opened in the requested mode.
    TPageForm(QWidget* owner, bool readOnly, const std::string& path, QV::util::UiSeam& ui);
    ~TPageForm() override;

    // Components.
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QSplitter* Splitter3 = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QWidget* CommonTypesSheet = nullptr;
    QV::util::StringGrid* DataSG = nullptr;
    QWidget* EditsSheet = nullptr;
    QWidget* Panel4 = nullptr;
    QToolButton* CommitBtn = nullptr;
    QToolButton* DeleteAllBtn = nullptr;
    QToolButton* GotoBtn = nullptr;
    QToolButton* DeleteRowBtn = nullptr;
    QV::util::StringGrid* EditGrid = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* Panel5 = nullptr;
    QLabel* AddressLabel = nullptr;
    QLabel* HexLabel = nullptr;
    QLabel* TextLabel = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QWidget* Panel6 = nullptr;
    QV::util::CellGrid* BinGrid = nullptr;
    QV::util::CellGrid* TextGrid = nullptr;

    // State.
    std::string Path;
    QV::util::File64 File;
    QV::util::FilePosition TopPosition;
    int64_t FileSize = 0;
    bool ReadOnly = false;
    double ScrollScale = 0;
    EditMap Edits;
    int64_t CursorOffset = 0;

    // View geometry, worked out from the grids whenever needed.
    int BytesPerRow() const;
    int RowsShown() const;
    int32_t BytesPerPage() const;
    int64_t TopOffset() const { return TopPosition.offset(); }
    int64_t CellOffset(int row, int column) const;
    int64_t RowOfOffset(int64_t offset) const;

    void LayoutGrids();
    void SyncScrollBar();
    void ScrollBar1Scroll(QV::geometry::ScrollCode code, int32_t thumb);
    void Panel3Resize();

    // The bytes as the user sees them.
    uint8_t effectiveByte(int64_t offset);
    uint8_t originalByte(int64_t offset);
    bool isEdited(int64_t offset) const { return Edits.isEdited(offset); }
    void recordByte(int64_t offset, uint8_t value);

    // Drawing.
    static bool IsPrintable(uint8_t byte);
    QString CellText(int row, int column, bool hex);
    void DrawCell(QPainter& canvas, int column, int row, const QRect& rect, bool fixed, bool hex);
    void BinGridDrawCell(QV::util::CellGrid* sender, QPainter& canvas, int column, int row, const QRect& rect,
                         bool fixed);
    void PaintGrid(QPainter& canvas, QV::util::CellGrid* grid, bool hex);
    BitmapPtr RenderGrid(QV::util::CellGrid* grid, bool hex);
    BitmapPtr RenderView();

    // Cursor and keys.
    void BinGridKeyDown(QV::util::CellGrid* sender, int key, Qt::KeyboardModifiers modifiers);
    bool BinGridSelectCell(QV::util::CellGrid* sender, int column, int row);
    void GotoOffset(int64_t offset);

    // Typing.
    void BinGridKeyPress(QV::util::CellGrid* sender, QChar character);
    void TextGridKeyPress(QV::util::CellGrid* sender, QChar character);

    // Data inspector.
    void UpdateCommonTypes(int64_t offset);

    // Edits sheet, commit and save prompt.
    void FillEditGrid();
    void SelectEditRow();
    void CommitEdits();
    bool ConfirmSave();
    void EditsSheetShow();
    void CommitBtnClick();
    void DeleteAllBtnClick();
    void GotoBtnClick();
    void DeleteRowBtnClick();

    void RedrawGrids();

protected:
    void closeEvent(QCloseEvent* event) override; // FormClose
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildComponents();
    bool editsSheetShowing() const;
    int currentEditRow() const;

    QV::util::UiSeam& ui_;
    // The thumb moved by the user since it was pressed.
    bool thumbMoved_ = false;
    // Where SyncScrollBar left the thumb; a value change to it is no move.
    int shownThumb_ = 0;
};
