#pragma once

#include <memory>

class TImageList;

// The main window's pictures, drawn at start-up: the tree and page images
// (16x16, by the node kinds' indexes 0 to 15), the panel marks (18x18: 0 the
// alarm mark), the tool-bar images and the side buttons (48x48: 0 sound on,
// 1 muted, 2 listen for GPRS modules).
std::unique_ptr<TImageList> MakeTreeImages();
std::unique_ptr<TImageList> MakePanelMarks();
std::unique_ptr<TImageList> MakeToolImages();
std::unique_ptr<TImageList> MakeSideImages();
