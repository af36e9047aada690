#include "ui/FolderListing.h"

#include "foundation/FileSystem.h"

FolderListing::FolderListing(const Path &folder) : dir_(nullptr), entries_(nullptr) {
  FileSystem *fs = FileSystem::GetInstance();
  if (!fs) return;
  dir_ = fs->OpenDir(folder.GetPath().c_str());
  if (!dir_) return;
  dir_->GetContent("*");
  Sort(*dir_);
  entries_ = dir_;
}

FolderListing::~FolderListing() { delete dir_; }

void FolderListing::Sort(T_SimpleList<Path> &list) {
  typedef T_SimpleList<Path>::Node Node;
  for (Node *node = list.FirstNode(); node && node->next; node = node->next) {
    if (node->item->Compare(*node->next->item) <= 0) continue;
    // The successor moves back until what precedes it is not greater; only
    // the items travel, the nodes stay where they are.
    Node *moving = node->next;
    while (moving->prev && moving->prev->item->Compare(*moving->item) > 0) {
      Path *item = moving->item;
      moving->item = moving->prev->item;
      moving->prev->item = item;
      moving = moving->prev;
    }
  }
}
