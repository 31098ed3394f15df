// The owner template and the owners built on it.
#include "updater/framework/Handle.h"

#include "updater/transfer/CryptoApi_win.h"

#include <gtest/gtest.h>

#include <vector>

using namespace patchling;

namespace {

std::vector<int> g_released;

struct CountingTraits {
  using Type = int;
  static Type None() { return -1; }
  static bool Valid(Type value) { return value >= 0; }
  static void Release(Type value) { g_released.push_back(value); }
};
using Owner = ownership::UniqueOwner<CountingTraits>;

TEST(Handle, TheOwnerReleasesExactlyOnceWhateverHappensToIt) {
  g_released.clear();
  {
    Owner none;
    EXPECT_FALSE(none.IsValid());
    Owner one(1);
    EXPECT_TRUE(one);
    one.Reset(2);                   // releases 1
    Owner moved(std::move(one));    // 2 moves along
    EXPECT_FALSE(one.IsValid());
    Owner assigned(3);
    assigned = std::move(moved);    // releases 3, takes 2
    Owner detached(4);
    EXPECT_EQ(detached.Detach(), 4);  // never released
    Owner received(5);
    *received.Receive() = 6;        // releases 5, owns 6
    received.Close();               // releases 6
  }                                 // releases 2
  EXPECT_EQ(g_released, (std::vector<int>{1, 3, 5, 6, 2}));
}

TEST(Handle, OwnersOfEachKindReleaseWhatTheyHold) {
  // Kernel handles: a released event handle is no handle any more.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  { UniqueHandle owner(event); }
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(event, &flags));
  UniqueHandle failed(INVALID_HANDLE_VALUE);
  EXPECT_FALSE(failed.IsValid());

  // Memory of the process heap and of the COM task allocator.
  UniqueHeapMemory heap(HeapAlloc(GetProcessHeap(), 0, 64));
  EXPECT_TRUE(heap);
  UniqueCoTaskMemory task(CoTaskMemAlloc(64));
  EXPECT_TRUE(task);

  // Device contexts, bitmaps, image lists and icons.
  UniqueMemoryDC dc(nullptr);
  ASSERT_TRUE(dc);
  UniqueGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(dc.Get(), 16, 16));
  ASSERT_TRUE(bitmap);
  {
    ScopedSelectObject selected(dc.Get(), bitmap.Get());
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BITMAP), bitmap.Get());
  }
  EXPECT_NE(GetCurrentObject(dc.Get(), OBJ_BITMAP), bitmap.Get());
  UniqueImageList images(ImageList_Create(16, 16, ILC_COLOR32, 1, 1));
  ASSERT_TRUE(images);
  EXPECT_EQ(ImageList_GetImageCount(images.Get()), 0);
  UniqueIcon icon(CopyIcon(LoadIconA(nullptr, MAKEINTRESOURCEA(32512))));
  EXPECT_TRUE(icon);
  UniqueWindowDC screen(nullptr);
  EXPECT_TRUE(screen);
}

TEST(Handle, CryptoApiOwnersAreOwnersOfTheOneTemplate) {
  CryptProvider provider;
  ASSERT_TRUE(provider.IsValid());
  CryptHash hash(provider, CALG_SHA_256);
  ASSERT_TRUE(hash.IsValid());
  EXPECT_TRUE(hash.Add("abc", 3));
  DWORD size = 0;
  DWORD sizeLength = sizeof size;
  EXPECT_TRUE(CryptGetHashParam(hash.Get(), HP_HASHSIZE, reinterpret_cast<BYTE*>(&size),
                                &sizeLength, 0));
  EXPECT_EQ(size, 32u);

  // Moving hands the handle on and leaves nothing behind to release twice.
  const HCRYPTHASH held = hash.Get();
  UniqueCryptHash moved(std::move(hash));
  EXPECT_FALSE(hash.IsValid());
  EXPECT_FALSE(hash.Add("x", 1));
  EXPECT_EQ(moved.Get(), held);
  CryptProvider kept(std::move(provider));
  EXPECT_TRUE(kept.IsValid());
  EXPECT_FALSE(provider.IsValid());
  // Without a provider there is no hash; a key and memory start out empty.
  CryptHash none(provider, CALG_SHA_256);
  EXPECT_FALSE(none.IsValid());
  CryptKey key;
  EXPECT_FALSE(key.IsValid());
  LocalMemory memory;
  EXPECT_FALSE(memory.IsValid());
}

}  // namespace
