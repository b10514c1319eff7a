// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include <QTimer>
#include <QWidget>

#include "batch/conversion.h"
#include "batch/conversion_run.h"
#include "batch/output_naming.h"
#include "batch/source_list.h"
#include "picture/colour.h"
#include "picture/jpeg_reader.h"
#include "picture/preview_renderer.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "ui/preview_loader.h"
#include "ui/qt_window_system.h"
#include "settings/conversion_settings.h"
#include "settings/settings_store.h"

namespace kob {

namespace test {
class ViewProbe;
}  // namespace test

class PreviewPane;

// The form of template 101 and the owner of every piece of the program's state: the settings,
// the source list, the naming counter, the run, the pixel areas and the preview. Its handlers
// turn events into calls of the run, the store and the preview, and do no work of their own.
class CKobView final : public QWidget, public RunHost {
 public:
  CKobView(SettingsStore& store, FileSystem& files, Clock& clock, QWidget* parent = nullptr);
  ~CKobView() override;
  CKobView(const CKobView&) = delete;
  CKobView& operator=(const CKobView&) = delete;

  // The one form of the process, while it exists (PictureListBox reaches it through this).
  static CKobView* instance();

  // The preview pane, as the run's host.
  void SelectPicture(int index) override;
  void RefreshPreview(bool redrawOnly);
  void SaveSettings() override;

  // The folders and the deletion.
  void OnBrowseInput() override;
  void OnBrowseOutput();
  void DeletePicture();
  // "その他の設定": F2, or a right-click on the form outside the preview and the list. Does
  // nothing while a run is on; the options are saved with the rest.
  void OnMoreSettings();
  bool IsListIdle() const;
  bool HitTestPreview(int x, int y) const;  // view coordinates; the edges count as inside

  // The exit button: the destroy-time routine, the window hidden, the event loop ended with 0.
  void OnExit();
  // Saves the settings and the window placement, once however often it is called.
  void DestroyTimeRoutine();

  // What the form holds, for the shell and the tests.
  QtWindowSystem& windowSystem() { return *window_; }
  ConversionRun& run() { return *run_; }
  const ConversionSettings& settings() const { return settings_; }
  const SourceList& sourceList() const { return sourceList_; }
  const WorkBuffers& buffers() const { return buffers_; }
  PreviewPane* previewPane() const { return pane_; }
  bool initialised() const { return initialised_; }
  // The preview's decode of the latest selection is still under way.
  bool previewPending() const { return loader_->busy(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void FillLists();
  void ConnectEvents();
  void Initialise();
  void AllocateBuffers();
  void AfterPaint();

  // The data exchange of the three texts.
  void PushTexts();
  void PullTexts();

  void ToggleOption(ControlId button, bool& flag, std::initializer_list<ControlId> lists,
                    bool refreshPreview);
  void EnableOptionLists();
  void ShowOptionState(ControlId button, bool flag);
  void OnGammaListChange();
  void BuildGammaTablesFromForm();
  void ComputePreview();
  void OnPreviewDecoded();  // on the window's thread, after the loader's decode
  std::string BrowseFolder(bool isInput);
  void Rescan();

  SettingsStore& store_;
  FileSystem& files_;
  Clock& clock_;

  ConversionSettings settings_;
  SourceList sourceList_;
  OutputNaming naming_;
  WorkBuffers buffers_;
  GammaTables gammaTables_;
  PreviewRenderer renderer_;

  PreviewPane* pane_ = nullptr;
  std::unique_ptr<QtWindowSystem> window_;
  std::unique_ptr<PreviewLoader> loader_;
  std::unique_ptr<ConversionRun> run_;
  QTimer timer_;

  bool initialised_ = false;
  bool initialising_ = false;
  bool previewEmpty_ = true;  // the last computation had no picture to sample
  // The EXIF orientation of the picture in sourcePicture, as the preview samples it.
  int previewOrientation_ = 1;
  // The pane shows the selected picture: a deletion confirms the picture the user is looking at.
  bool previewShowsSelection_ = false;
  // Which file the pane shows, taken as it was decoded: a deletion removes that file or nothing.
  std::string shownPath_;
  std::optional<FileIdentity> shownIdentity_;
  bool afterPaintQueued_ = false;
  bool destroyed_ = false;
  // Counted for the tests only, which read them through their probe.
  int previewComputations_ = 0;
  int destroyRoutineRuns_ = 0;
  int timerTicks_ = 0;
  friend class test::ViewProbe;
};

// False under Wayland, where a window's position is the compositor's alone.
bool WindowSystemPlacesWindows();

}  // namespace kob
