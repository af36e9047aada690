#pragma once

#include "foundation/Path.h"
#include "foundation/T_SimpleList.h"

class I_Dir;

// The entries of one folder, "." and ".." included, in ascending byte order
// of their texts (names sharing the folder prefix: capitals before small
// letters). The listing owns them; a dialog copies the ones it keeps. A
// folder that cannot be opened lists nothing (the file system logs it).
class FolderListing {
public:
  explicit FolderListing(const Path &folder);
  ~FolderListing();
  FolderListing(const FolderListing &) = delete;
  FolderListing &operator=(const FolderListing &) = delete;

  // Null when the folder could not be listed at all.
  T_SimpleList<Path> *GetEntries() { return entries_; }

  // In-place insertion sort by Path::Compare; equal texts keep their order.
  static void Sort(T_SimpleList<Path> &list);

private:
  I_Dir *dir_;
  T_SimpleList<Path> *entries_;
};
