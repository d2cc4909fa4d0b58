#include "page/page_form.h"

#include "page/inspector.h"
#include "util/stringgrid.h"

void TPageForm::UpdateCommonTypes(int64_t offset)
{
    try {
        // The bytes past the end of the file, or past a failing read, stay 0.
        const auto sample = QV::inspector::readSample(offset, [this](int64_t o) { return effectiveByte(o); });
        const auto rows = QV::inspector::rows(sample, QV::inspector::Regional::system());
        for (int r = 1; r <= QV::inspector::RowCount && r < DataSG->rowCount(); ++r) {
            const auto& row = rows[size_t(r - 1)];
            DataSG->setCellText(r, 0, row.type);
            DataSG->setCellText(r, 1, row.value);
        }
    } catch (const std::exception&) {
        // The inspector only shows; nothing of it may fail a command.
    }
}
