// Metadata through exiv2: EXIF as a flat list of tag items, XMP, IPTC and the colour profile as
// blocks. exiv2 reports failures by exceptions; none leaves this file.
#include "gxl/imaging/GXPictureCodecs.h"

#include <algorithm>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <set>

namespace GXCodec {
namespace {

// Tags that describe how a file stores its pixels, or point at other parts of it: they mean
// nothing once the pixels are written again, and the encoder writes its own.
bool IsStorageTag(std::uint16_t Tag) {
    switch (Tag) {
    case 0x00FE: // NewSubfileType
    case 0x00FF: // SubfileType
    case 0x0100: // ImageWidth
    case 0x0101: // ImageLength
    case 0x0102: // BitsPerSample
    case 0x0103: // Compression
    case 0x0106: // PhotometricInterpretation
    case 0x010A: // FillOrder
    case 0x0111: // StripOffsets
    case 0x0115: // SamplesPerPixel
    case 0x0116: // RowsPerStrip
    case 0x0117: // StripByteCounts
    case 0x0118: // MinSampleValue
    case 0x0119: // MaxSampleValue
    case 0x011C: // PlanarConfiguration
    case 0x013D: // Predictor
    case 0x0140: // ColorMap
    case 0x0142: // TileWidth
    case 0x0143: // TileLength
    case 0x0144: // TileOffsets
    case 0x0145: // TileByteCounts
    case 0x014A: // SubIFDs
    case 0x0152: // ExtraSamples
    case 0x0153: // SampleFormat
    case 0x015B: // JPEGTables
    case 0x0201: // JPEGInterchangeFormat
    case 0x0202: // JPEGInterchangeFormatLength
    case 0x0212: // YCbCrSubSampling
    case 0x02BC: // XMLPacket: the XMP block
    case 0x83BB: // IPTC-NAA: the IPTC block
    case 0x8649: // Photoshop image resources
    case 0x8769: // Exif IFD pointer
    case 0x8773: // InterColorProfile: the profile block
    case 0x8825: // GPS IFD pointer
    case 0xA005: // Interoperability IFD pointer
        return true;
    default:
        return false;
    }
}

// The embedded thumbnail's tags get numbers of their own, 0x5020 upwards, so that they can't be
// mistaken for the picture's; its bytes go into ThumbnailData.
struct TThumbnailTag {
    std::uint16_t Tag;
    std::int32_t Id;
};
constexpr TThumbnailTag kThumbnailTags[] = {
    {0x0100, 0x5020}, {0x0101, 0x5021}, {0x0102, 0x5022}, {0x0103, 0x5023}, {0x0106, 0x5024},
    {0x010E, 0x5025}, {0x010F, 0x5026}, {0x0110, 0x5027}, {0x0111, 0x5028}, {0x0112, 0x5029},
    {0x0115, 0x502A}, {0x0116, 0x502B}, {0x0117, 0x502C}, {0x011A, 0x502D}, {0x011B, 0x502E},
    {0x011C, 0x502F}, {0x0128, 0x5030}, {0x012D, 0x5031}, {0x0131, 0x5032}, {0x0132, 0x5033},
    {0x013B, 0x5034}, {0x013E, 0x5035}, {0x013F, 0x5036}, {0x0211, 0x5037}, {0x0212, 0x5038},
    {0x0213, 0x5039}, {0x0214, 0x503A}, {0x8298, 0x503B}};

// GPS tags keep their own numbers (0-31); nothing of the main directory lies there but the
// rarely used ProcessingSoftware, which is dropped.
constexpr std::int32_t kLastGpsTag = 0x1F;

const std::set<std::uint16_t>& PhotoTags() {
    static const std::set<std::uint16_t> tags = [] {
        std::set<std::uint16_t> result;
        for (const Exiv2::TagInfo* info = Exiv2::ExifTags::tagList("Photo");
             info && info->tag_ != 0xFFFF; ++info)
            result.insert(info->tag_);
        return result;
    }();
    return tags;
}

// The pixels are always decoded to RGB: a CMYK or grey profile would describe them wrongly.
bool IsRgbProfile(const std::vector<std::uint8_t>& Profile) {
    return Profile.size() >= 128 && std::equal(Profile.begin() + 16, Profile.begin() + 20, "RGB ");
}

bool IsItemType(int Type) {
    return Type >= GXTagType::Byte && Type <= GXTagType::Double;
}

void AddItem(TGXMetadata& Metadata, std::int32_t Id, const Exiv2::Exifdatum& Datum) {
    const long size = Datum.size();
    if (size <= 0 || !IsItemType(Datum.typeId()))
        return;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    Datum.copy(bytes.data(), Exiv2::littleEndian);
    Metadata.SetValue(Id, Datum.typeId(), bytes.data(), bytes.size());
}

std::vector<std::uint8_t> ToBytes(const Exiv2::DataBuf& Buffer) {
    if (!Buffer.pData_ || Buffer.size_ <= 0)
        return {};
    return {Buffer.pData_, Buffer.pData_ + Buffer.size_};
}

void AddValue(Exiv2::ExifData& Exif, std::uint16_t Tag, const std::string& Group,
              Exiv2::TypeId Type, const std::uint8_t* Data, std::size_t Size) {
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(Type);
    if (value->read(Data, static_cast<long>(Size), Exiv2::littleEndian) == 0 && value->count() > 0)
        Exif.add(Exiv2::ExifKey(Tag, Group), value.get());
}

void SetRational(Exiv2::ExifData& Exif, const char* Key, std::int32_t Value) {
    Exif[Key] = Exiv2::URational(static_cast<std::uint32_t>(Value), 1);
}

Exiv2::ExifData ToExif(const TGXMetadata& Metadata, std::int32_t Width, std::int32_t Height) {
    Exiv2::ExifData exif;
    bool pixelSize = false;
    for (int i = 0; i < Metadata.Count(); ++i) {
        const TGXPropertyItem& item = *Metadata.Items(i);
        if (TGXMetadata::IsThumbnailTag(item.Id) || !IsItemType(item.DataType) ||
            item.Data.empty() || item.Id < 0 || item.Id > 0xFFFF)
            continue;
        const auto tag = static_cast<std::uint16_t>(item.Id);
        if (IsStorageTag(tag) || tag == GXTag::XResolution || tag == GXTag::YResolution ||
            tag == GXTag::ResolutionUnit)
            continue;
        if (tag == 0xA002 || tag == 0xA003) { // PixelXDimension, PixelYDimension
            pixelSize = true;
            continue;
        }
        const std::string group = item.Id <= kLastGpsTag       ? "GPSInfo"
                                  : PhotoTags().count(tag) > 0 ? "Photo"
                                                               : "Image";
        AddValue(exif, tag, group, static_cast<Exiv2::TypeId>(item.DataType), item.Data.data(),
                 item.Data.size());
    }
    if (exif.empty())
        return exif;
    if (Metadata.XResolution() > 0 && Metadata.YResolution() > 0) {
        SetRational(exif, "Exif.Image.XResolution", Metadata.XResolution());
        SetRational(exif, "Exif.Image.YResolution", Metadata.YResolution());
        exif["Exif.Image.ResolutionUnit"] = std::uint16_t{2};
    }
    // The size the picture has now, which a crop or resize may have changed.
    if (pixelSize) {
        exif["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(Width);
        exif["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(Height);
    }
    return exif;
}

} // namespace

void InitializeExiv2() {
    Exiv2::XmpParser::initialize();
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    PhotoTags();
}

TGXCodecResult ReadMetadataItems(TBytes Data, TGXMetadata& Metadata) {
    try {
        auto image = Exiv2::ImageFactory::open(Data.data(), static_cast<long>(Data.size()));
        if (!image.get())
            return TGXCodecResult::Fail(TGXCodecStatus::NotAPicture, "not a picture file");
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        for (const Exiv2::Exifdatum& datum : exif) {
            const std::string group = datum.groupName();
            const std::uint16_t tag = datum.tag();
            if (group == "Image" || group == "Photo") {
                if (!IsStorageTag(tag) && tag > kLastGpsTag)
                    AddItem(Metadata, tag, datum);
            } else if (group == "GPSInfo") {
                if (tag <= kLastGpsTag)
                    AddItem(Metadata, tag, datum);
            } else if (group == "Thumbnail") {
                const auto* found =
                    std::find_if(std::begin(kThumbnailTags), std::end(kThumbnailTags),
                                 [&](const TThumbnailTag& T) { return T.Tag == tag; });
                if (found != std::end(kThumbnailTags))
                    AddItem(Metadata, found->Id, datum);
            }
        }
        const std::vector<std::uint8_t> thumbnail = ToBytes(Exiv2::ExifThumbC(exif).copy());
        if (!thumbnail.empty())
            Metadata.SetValue(GXTag::ThumbnailData, GXTagType::Byte, thumbnail.data(),
                              thumbnail.size());

        Metadata.SetXmp(image->xmpPacket());
        if (!image->iptcData().empty())
            Metadata.SetIptc(ToBytes(Exiv2::IptcParser::encode(image->iptcData())));
        std::vector<std::uint8_t> profile;
        if (image->iccProfileDefined()) {
            profile = ToBytes(*image->iccProfile());
        } else {
            const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.InterColorProfile"));
            if (found != exif.end() && found->size() > 0) {
                profile.resize(static_cast<std::size_t>(found->size()));
                found->copy(profile.data(), Exiv2::littleEndian);
            }
        }
        if (IsRgbProfile(profile))
            Metadata.SetIccProfile(std::move(profile));
        return {};
    } catch (const std::exception& Error) {
        return TGXCodecResult::Fail(TGXCodecStatus::Damaged,
                                    std::string("damaged metadata (") + Error.what() + ")");
    } catch (...) {
        return TGXCodecResult::Fail(TGXCodecStatus::Damaged, "damaged metadata");
    }
}

TGXCodecResult WriteMetadataItems(std::vector<std::uint8_t>& Encoded, const TGXMetadata& Metadata,
                                  std::int32_t Width, std::int32_t Height) {
    try {
        const Exiv2::ExifData exif = ToExif(Metadata, Width, Height);
        Exiv2::IptcData iptc;
        if (!Metadata.Iptc().empty() &&
            Exiv2::IptcParser::decode(iptc, Metadata.Iptc().data(),
                                      static_cast<std::uint32_t>(Metadata.Iptc().size())) != 0)
            iptc.clear();
        if (exif.empty() && iptc.empty() && Metadata.Xmp().empty())
            return {};

        auto image = Exiv2::ImageFactory::open(Encoded.data(), static_cast<long>(Encoded.size()));
        if (!image.get())
            return TGXCodecResult::Fail(TGXCodecStatus::MetadataFailed, "no metadata writer");
        // Reading first lets the writer keep what the encoder wrote (the colour profile).
        image->readMetadata();
        image->setExifData(exif);
        image->setIptcData(iptc);
        if (!Metadata.Xmp().empty()) {
            try {
                image->setXmpPacket(Metadata.Xmp());
                image->writeXmpFromPacket(true);
            } catch (const Exiv2::AnyError&) {
                // A packet that is not XML can't be written; the rest still is.
                image->clearXmpPacket();
                image->clearXmpData();
            }
        }
        image->writeMetadata();

        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0)
            return TGXCodecResult::Fail(TGXCodecStatus::MetadataFailed, "can't write the metadata");
        std::vector<std::uint8_t> written(static_cast<std::size_t>(io.size()));
        const long read = io.read(written.data(), static_cast<long>(written.size()));
        io.close();
        if (read != static_cast<long>(written.size()))
            return TGXCodecResult::Fail(TGXCodecStatus::MetadataFailed, "can't write the metadata");
        Encoded = std::move(written);
        return {};
    } catch (const std::exception& Error) {
        return TGXCodecResult::Fail(TGXCodecStatus::MetadataFailed,
                                    std::string("can't write the metadata (") + Error.what() + ")");
    } catch (...) {
        return TGXCodecResult::Fail(TGXCodecStatus::MetadataFailed, "can't write the metadata");
    }
}

} // namespace GXCodec
