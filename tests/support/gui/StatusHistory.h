#pragma once
// The texts a device table's status column (column 3) showed, row by row, in order, as the
// table changed: what a test of a job that updates rows looks back on.
#include <QHash>
#include <QObject>
#include <QStandardItemModel>
#include <QStringList>

class StatusHistory : public QObject {
public:
    explicit StatusHistory(QStandardItemModel *model)
    {
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this, model](const QModelIndex &from, const QModelIndex &to) {
                    for (int row = from.row(); row <= to.row(); ++row) {
                        if (from.column() <= 3 && to.column() >= 3)
                            texts[row] << model->index(row, 3).data().toString();
                    }
                });
    }
    QHash<int, QStringList> texts;
};
