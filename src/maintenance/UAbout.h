#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: the product name in its title, the program's icon, the version.
class TForm_About : public QDialog {
    Q_OBJECT
public:
    explicit TForm_About(QWidget* parent = nullptr);

    QLabel* ImageIcon;
    QLabel* LabelProduct;
    QLabel* LabelVersion;
    QPushButton* ButtonOK;
};
