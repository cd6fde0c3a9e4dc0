// The source manager and the SANE data source spoken to directly through
// DSM_Entry, with SANE's test backend as the scanner: which capability values
// the source takes, which it refuses and how it says so.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include "platform/core/globalmem.h"
#include "platform/twain/twain.h"

namespace {

class SaneSourceCapabilities : public ::testing::Test {
protected:
    // Runs once for the suite. It loads the test backend with RTLD_NODELETE so it stays mapped
    // after SANE closes it. It then points SANE_CONFIG_DIR at a dll.conf that names only the test
    // backend.
    static void SetUpTestSuite()
    {
        // See tests/scan: keeps the backend's own small leaks attributable.
        dlopen(SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
        // Static, so the directory and its dll.conf outlive this function and remain for every
        // test in the suite.
        static QTemporaryDir config;
        QFile dll(config.path() + "/dll.conf");
        ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
        dll.write("test\n");
        dll.close();
        setenv("SANE_CONFIG_DIR", QFile::encodeName(config.path()).constData(), 1);
    }

    // Opens the manager for app_, then asks it to open a source. source_ starts zeroed, and the
    // identity the manager fills in becomes the destination of later triplets.
    void SetUp() override
    {
        ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &app_), TWRC_SUCCESS);
        ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_), TWRC_SUCCESS);
    }
    // Closing the manager alone is enough, since the last test shows that it also closes its open
    // sources.
    void TearDown() override { Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &app_); }

    // Every triplet goes out with app_ as its origin; a null dest addresses the manager itself.
    TW_UINT16 Call(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
    {
        return DSM_Entry(&app_, dest, dg, dat, msg, data);
    }

    // Reads the condition code from the manager when dest is null and from that source otherwise.
    // EXPECT is used rather than ASSERT because gtest's fatal assertions only work in functions
    // returning void.
    TW_UINT16 Condition(pTW_IDENTITY dest)
    {
        TW_STATUS status{};
        EXPECT_EQ(Call(dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        return status.ConditionCode;
    }

    // Copies item into a TW_ONEVALUE in global memory and unlocks it. The handle is then sent with
    // MSG_SET as a one-value container.
    TW_UINT16 SetCap(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item)
    {
        TGlobalMemory memory(BorvaneGlobalAlloc(sizeof(TW_ONEVALUE)));
        TW_ONEVALUE one{type, item};
        std::memcpy(BorvaneGlobalLock(memory.get()), &one, sizeof one);
        BorvaneGlobalUnlock(memory.get());
        TW_CAPABILITY capability{cap, TWON_ONEVALUE, memory.get()};
        return Call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    }

    TW_IDENTITY app_{};
    TW_IDENTITY source_{};
};

TEST_F(SaneSourceCapabilities, DefaultSourceIsTheFirstScannerFound)
{
    EXPECT_NE(source_.Id, 0u);
    EXPECT_STREQ(source_.ProductName, "test:0");
    EXPECT_STREQ(source_.Manufacturer, "Noname");
}

TEST_F(SaneSourceCapabilities, TakesWhatItCanAndRefusesTheRest)
{
    // Each step gives the capability, the item's type and value, and the return code and condition
    // expected. An accepted set must leave TWCC_SUCCESS.
    struct Step {
        const char *what;
        TW_UINT16 cap, type;
        TW_UINT32 item;
        TW_UINT16 rc, condition;
    };
    // In order: the bit depth is judged against the pixel type set before it.
    const Step steps[] = {
        {"native transfer", ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE, TWRC_SUCCESS, TWCC_SUCCESS},
        {"memory transfer", ICAP_XFERMECH, TWTY_UINT16, 2, TWRC_FAILURE, TWCC_BADVALUE},
        {"any number of images", CAP_XFERCOUNT, TWTY_INT16, 0xFFFFFFFFu, TWRC_SUCCESS, TWCC_SUCCESS},
        {"no images", CAP_XFERCOUNT, TWTY_INT16, 0, TWRC_FAILURE, TWCC_BADVALUE},
        {"inches", ICAP_UNITS, TWTY_UINT16, TWUN_INCHES, TWRC_SUCCESS, TWCC_SUCCESS},
        {"centimetres", ICAP_UNITS, TWTY_UINT16, 1, TWRC_FAILURE, TWCC_BADVALUE},
        {"150 dpi", ICAP_XRESOLUTION, TWTY_FIX32, 150, TWRC_SUCCESS, TWCC_SUCCESS},
        {"5000 dpi, beyond the device", ICAP_YRESOLUTION, TWTY_FIX32, 5000, TWRC_FAILURE, TWCC_BADVALUE},
        {"resolution as an integer", ICAP_XRESOLUTION, TWTY_UINT16, 150, TWRC_FAILURE, TWCC_BADVALUE},
        {"palette", ICAP_PIXELTYPE, TWTY_UINT16, TWPT_PALETTE, TWRC_FAILURE, TWCC_BADVALUE},
        {"grey", ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY, TWRC_SUCCESS, TWCC_SUCCESS},
        {"16 greys", ICAP_BITDEPTH, TWTY_UINT16, 4, TWRC_FAILURE, TWCC_BADVALUE},
        {"256 greys", ICAP_BITDEPTH, TWTY_UINT16, 8, TWRC_SUCCESS, TWCC_SUCCESS},
        {"line art", ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW, TWRC_SUCCESS, TWCC_SUCCESS},
        {"one bit", ICAP_BITDEPTH, TWTY_UINT16, 1, TWRC_SUCCESS, TWCC_SUCCESS},
        {"colour", ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB, TWRC_SUCCESS, TWCC_SUCCESS},
        {"24 bits", ICAP_BITDEPTH, TWTY_UINT16, 24, TWRC_SUCCESS, TWCC_SUCCESS},
        {"unknown capability", 0x1234, TWTY_UINT16, 0, TWRC_FAILURE, TWCC_BADCAP},
    };
    // Under grey, 4 bits is refused and 8 accepted; after a switch to line art and then RGB, 1 and
    // 24 bits are accepted. A resolution must arrive typed as TWTY_FIX32, and an unknown
    // capability gives TWCC_BADCAP rather than TWCC_BADVALUE.
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(SetCap(s.cap, s.type, s.item), s.rc);
        EXPECT_EQ(Condition(&source_), s.condition);
    }
}

// A container type other than one-value is refused with TWCC_BADVALUE, and a null container handle
// is refused as well.
TEST_F(SaneSourceCapabilities, ContainerOtherThanOneValueIsRefused)
{
    TGlobalMemory memory(BorvaneGlobalAlloc(sizeof(TW_ONEVALUE)));
    TW_CAPABILITY capability{ICAP_XFERMECH, 4 /* TWON_ENUMERATION */, memory.get()};
    EXPECT_EQ(Call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability), TWRC_FAILURE);
    EXPECT_EQ(Condition(&source_), TWCC_BADVALUE);
    TW_CAPABILITY empty{ICAP_XFERMECH, TWON_ONEVALUE, nullptr};
    EXPECT_EQ(Call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &empty), TWRC_FAILURE);
}

TEST_F(SaneSourceCapabilities, TripletsOutOfTurnAreRefused)
{
    // No transfer is ready before the source is enabled.
    TW_IMAGEINFO info{};
    EXPECT_EQ(Call(&source_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(Condition(&source_), TWCC_SEQERROR);
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(Call(&source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_FAILURE);
    // Enabling needs an application to deliver the source's messages.
    TW_USERINTERFACE ui{0, 0, nullptr};
    EXPECT_EQ(Call(&source_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
    // A destination the manager never opened.
    TW_IDENTITY stranger = source_;
    // Shifting the id gives an identity the manager holds no source for. The failure is recorded
    // on the manager, so the condition is read with a null destination.
    stranger.Id += 100;
    EXPECT_EQ(Call(&stranger, DG_CONTROL, DAT_CAPABILITY, MSG_SET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(nullptr), TWCC_BADDEST);
}

// After the manager is closed and reopened, the old source identity is no longer open, so closing
// it fails and the manager records TWCC_BADDEST.
TEST_F(SaneSourceCapabilities, ClosingTheManagerClosesItsSources)
{
    ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &app_), TWRC_SUCCESS);
    ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &app_), TWRC_SUCCESS);
    EXPECT_EQ(Call(&source_, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_), TWRC_FAILURE);
    EXPECT_EQ(Condition(nullptr), TWCC_BADDEST);
}

} // namespace
