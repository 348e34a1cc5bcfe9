#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>

namespace trigtest {

// The lines a window prints and never clears, in a scrolling box that stays cheap however
// many it holds: lines are added in one step and only those in view are laid out and painted.
// A text box would keep a laid-out paragraph per line and stall the window on every press.
class LinesBox : public QListView {
    Q_OBJECT
public:
    explicit LinesBox(QWidget* parent = nullptr);

    // Adds the lines below the others and scrolls so that the newest are in view.
    void append(const QStringList& lines);
    const QStringList& lines() const { return m_model.lines(); }

private:
    class Model : public QAbstractListModel {
    public:
        using QAbstractListModel::QAbstractListModel;
        int rowCount(const QModelIndex& parent = {}) const override;
        QVariant data(const QModelIndex& index, int role) const override;
        Qt::ItemFlags flags(const QModelIndex& index) const override;
        void append(const QStringList& lines);
        const QStringList& lines() const { return m_lines; }

    private:
        QStringList m_lines;
    };

    Model m_model;
};

}  // namespace trigtest
