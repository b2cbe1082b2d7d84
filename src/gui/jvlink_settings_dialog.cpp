/*
 * Lets the user pick the folder of recorded data in a modal dialog with a line edit and a browse
 * button. OK is enabled only while the trimmed text names an existing directory, and it is
 * rechecked on every text change, including text set by Browse. Choose builds the dialog from the
 * current folder, runs it, and returns the cleaned path, or nullopt when it was not accepted.
 */
#include "gui/jvlink_settings_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace konshu::gui {

JvLinkSettingsDialog::JvLinkSettingsDialog(const QString& current, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("JvLinkSettingsDialog"));
  setWindowTitle(QStringLiteral("JV-Link 設定"));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("データの読み込み元フォルダ（記録済みデータ）:")));
  auto* row = new QHBoxLayout;
  folder_ = new QLineEdit(current);
  folder_->setObjectName(QStringLiteral("FolderText"));
  folder_->setMinimumWidth(380);
  auto* browse = new QPushButton(QStringLiteral("参照..."));
  browse->setObjectName(QStringLiteral("BrowseButton"));
  row->addWidget(folder_, 1);
  row->addWidget(browse);
  layout->addLayout(row);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  layout->addWidget(buttons);

  connect(browse, &QPushButton::clicked, this, &JvLinkSettingsDialog::Browse);
  connect(folder_, &QLineEdit::textChanged, this, &JvLinkSettingsDialog::UpdateOk);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // textChanged fires only on later edits, so this call sets OK's state for the initial text.
  UpdateOk();
}

// Trims the text and normalises the path, so " C:/data/ " becomes "C:/data". The check in UpdateOk
// uses only trimming, but both forms name the same directory.
QString JvLinkSettingsDialog::chosenFolder() const { return QDir::cleanPath(folder_->text().trimmed()); }

void JvLinkSettingsDialog::Browse() {
  // The folder picker starts at the current folder when that folder exists, and at the home folder
  // otherwise.
  const QString start = QFileInfo(chosenFolder()).isDir() ? chosenFolder() : QDir::homePath();
  const QString dir = QFileDialog::getExistingDirectory(this, windowTitle(), start);
  // An empty result means the picker was cancelled, so the text is kept. setText triggers UpdateOk
  // through textChanged.
  if (!dir.isEmpty()) folder_->setText(QDir::toNativeSeparators(dir));
}

// Only a folder that exists can be chosen.
void JvLinkSettingsDialog::UpdateOk() {
  const QString text = folder_->text().trimmed();
  // Empty or whitespace-only text keeps OK disabled.
  ok_->setEnabled(!text.isEmpty() && QFileInfo(text).isDir());
}

std::optional<std::string> JvLinkSettingsDialog::Choose(QWidget* parent, const std::string& current) {
  JvLinkSettingsDialog dialog(QString::fromStdString(current), parent);
  // Closing the window, as well as Cancel, counts as not accepted.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.chosenFolder().toStdString();
}

}  // namespace konshu::gui
