#include "page/page_form.h"

#include "page/inspector.h"

#include <QTableWidget>

void TPageForm::UpdateCommonTypes(int64_t offset)
{
    try {
        // The bytes past the end of the file, or past a failing read, stay 0.
        const auto sample = inspector::readSample(offset, [this](int64_t o) { return effectiveByte(o); });
        const auto rows = inspector::rows(sample, inspector::Regional::system());
        for (int r = 1; r <= 21 && r < DataSG->rowCount(); ++r) {
            const auto& row = rows[size_t(r - 1)];
            auto* type = DataSG->item(r, 0);
            if (!type) {
                type = new QTableWidgetItem;
                type->setFlags(Qt::ItemIsEnabled);
                type->setBackground(QColor(224, 240, 240));
                DataSG->setItem(r, 0, type);
            }
            type->setText(row.type);
            auto* value = DataSG->item(r, 1);
            if (!value) {
                value = new QTableWidgetItem;
                DataSG->setItem(r, 1, value);
            }
            value->setText(row.value);
        }
    } catch (const std::exception&) {
        // The inspector only shows; nothing of it may fail a command.
    }
}
