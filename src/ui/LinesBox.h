#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <vector>

namespace trigtest {

// The lines a window prints and never clears, in a scrolling box that stays cheap however
// many it holds: lines are added in one step, kept as they came, and only those in view are
// laid out and painted. Every line is one row of one height, so no row is measured: a list
// view lays out every row it holds on each addition, a text box keeps a paragraph per line,
// and either stalls the window once the box holds a few hundred thousand lines.
class LinesBox : public QTableView {
    Q_OBJECT
public:
    explicit LinesBox(QWidget* parent = nullptr);

    // Adds the lines below the others and scrolls so that the newest are in view.
    void append(const QStringList& lines);
    // Every line, in order (made on request: for tests and checks, not for every press).
    const QStringList& lines() const { return m_model.lines(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Model : public QAbstractTableModel {
    public:
        using QAbstractTableModel::QAbstractTableModel;
        int rowCount(const QModelIndex& parent = {}) const override;
        int columnCount(const QModelIndex& parent = {}) const override;
        QVariant data(const QModelIndex& index, int role) const override;
        Qt::ItemFlags flags(const QModelIndex& index) const override;
        void append(const QStringList& lines);
        const QStringList& lines() const;

    private:
        // Each addition as it came: no line is copied into one long list.
        std::vector<QStringList> m_parts;
        std::vector<int> m_firstRows;  // the row of each part's first line
        int m_rows = 0;
        mutable QStringList m_joined;
        mutable bool m_joinedFresh = true;
    };

    void fitRows();
    void fitColumn();

    Model m_model;
    int m_widest = 0;  // the widest line added, in pixels
};

}  // namespace trigtest
