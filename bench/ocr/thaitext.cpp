/*
 * Builds random Thai office text for benchmarks from fixed word lists, with ThaiAmountInWords
 * spelling out the amounts. MakeThaiPage feeds words through one wrapping helper. That helper
 * starts a new line when the next word would overflow, and records which content words ended up on
 * a finished line. The result holds the lines, those words sorted and distinct, and the generated
 * names. All randomness comes from the caller's std::mt19937, so within one build a given seed and
 * arguments reproduce the same page.
 */
#include "bench/ocr/thaitext.h"

#include <QSet>

namespace {

// Each list is a single literal split on single spaces, so every entry is one word. Pick needs
// every list to be non-empty.
const QStringList kFirstNames = QString::fromUtf8(
    "สมชาย สมหญิง วิชัย สุดา ประเสริฐ มาลี อนันต์ กาญจนา ธนพล พรทิพย์ สุรเชษฐ์ วราภรณ์ ชัยวัฒน์ นภาพร "
    "เกียรติศักดิ์ จันทร์เพ็ญ ปิยะ รัตนา สุวิทย์ อรุณี ศักดิ์ชัย บุญมี ทองดี ณัฐวุฒิ ศิริพร วีระ อำนาจ "
    "ปราณี สมศักดิ์ จิราพร").split(' ');
const QStringList kSurnames = QString::fromUtf8(
    "ใจดี รักไทย ศรีสุข แก้วมณี ทองคำ บุญมา สุขสวัสดิ์ วงศ์ใหญ่ ชัยมงคล พรหมมา อินทร์แก้ว ศรีวงศ์ "
    "มีสุข จันทร์หอม ทองประเสริฐ แสงอรุณ เพชรรัตน์ สายสุวรรณ กิตติพันธ์ นาคสวัสดิ์ ปัญญาดี เรืองศรี").split(' ');
// Thai surnames are mostly compounds of a few Pali-Sanskrit parts; two
// parts from these give over a thousand surnames, as an archive of many
// thousand pages meets.
const QStringList kSurnameParts = QString::fromUtf8(
    "ศรี สุข วงศ์ ชัย ทอง แก้ว บุญ พร จันทร์ เพชร สวัสดิ์ มงคล ประเสริฐ รัตน์ ศักดิ์ กิตติ สมบูรณ์ "
    "เจริญ วัฒนา พันธ์ นาค อินทร์ ธรรม ปัญญา เรือง แสง สาย สุวรรณ มณี ดี ใจ รักษ์ พงษ์ ภักดี วิเศษ "
    "ไพศาล อุดม นิยม ยิ่ง").split(' ');
const QStringList kProvinces = QString::fromUtf8(
    "เชียงใหม่ เชียงราย ลำปาง ลำพูน แพร่ น่าน พะเยา แม่ฮ่องสอน ขอนแก่น อุดรธานี นครราชสีมา "
    "อุบลราชธานี บุรีรัมย์ สุรินทร์ ศรีสะเกษ ร้อยเอ็ด มหาสารคาม กาฬสินธุ์ สกลนคร นครพนม "
    "ชลบุรี ระยอง จันทบุรี ตราด ฉะเชิงเทรา ปราจีนบุรี สระแก้ว นครปฐม ราชบุรี กาญจนบุรี "
    "เพชรบุรี ประจวบคีรีขันธ์ ชุมพร สุราษฎร์ธานี นครศรีธรรมราช สงขลา ภูเก็ต กระบี่ ตรัง พัทลุง "
    "ปัตตานี ยะลา นราธิวาส สตูล พิษณุโลก สุโขทัย ตาก อุตรดิตถ์ เพชรบูรณ์ นครสวรรค์ อยุธยา").split(' ');
const QStringList kSubjects = QString::fromUtf8(
    "งบประมาณ ครุภัณฑ์ สำนักงาน ประชุม คณะกรรมการ จัดซื้อ จัดจ้าง ก่อสร้าง ถนน อาคาร ซ่อมแซม "
    "ฝึกอบรม สัมมนา เบิกจ่าย ค่าใช้จ่าย เงินเดือน สวัสดิการ ประกันสังคม ภาษี ใบเสร็จ ใบแจ้งหนี้ "
    "สัญญา เช่า ที่ดิน โฉนด ทะเบียน บ้าน รถยนต์ ประกันภัย ตรวจสอบ บัญชี รายงาน โครงการ แผนงาน "
    "การศึกษา โรงเรียน โรงพยาบาล สาธารณสุข เกษตร ชลประทาน ไฟฟ้า ประปา โทรศัพท์ คอมพิวเตอร์ "
    "เครื่องพิมพ์ กระดาษ วัสดุ อุปกรณ์ ประมูล สอบราคา อนุมัติ ลงนาม").split(' ');
const QStringList kPositions = QString::fromUtf8(
    "ผู้อำนวยการ ผู้จัดการ หัวหน้าฝ่าย นักวิชาการ เจ้าหน้าที่ การเงิน พัสดุ ธุรการ เลขานุการ "
    "ประธาน กรรมการ ผู้ตรวจสอบ นิติกร วิศวกร").split(' ');
const QStringList kFiller = QString::fromUtf8(
    "เรื่อง เรียน ตามที่ ได้ เพื่อ โปรด พิจารณา ดำเนินการ ต่อไป จึง เรียนมา เพื่อทราบ ด้วย "
    "ขอแสดงความนับถือ ทั้งนี้ ให้ แก่ ของ ใน และ หรือ ซึ่ง โดย ที่ ได้รับ แจ้ง ว่า มี ความ ประสงค์ "
    "จำนวน รวม เป็นเงิน ทั้งสิ้น วันที่ เดือน พ.ศ. ณ ห้อง ชั้น เลขที่ หมู่ ตำบล อำเภอ จังหวัด "
    "บริษัท จำกัด ห้างหุ้นส่วน สำนักงาน กรม กระทรวง ตามระเบียบ อย่างเคร่งครัด เรียบร้อย แล้ว").split(' ');

// Ten entries, indexed directly by digit value 0 to 9.
const QStringList kDigits = QString::fromUtf8("ศูนย์ หนึ่ง สอง สาม สี่ ห้า หก เจ็ด แปด เก้า").split(' ');
// The literal starts with a space, so entry 0 is empty. That gives six entries indexed by decimal
// place 0 to 5, and the units digit gets no place word.
const QStringList kPlaces = QString::fromUtf8(" สิบ ร้อย พัน หมื่น แสน").split(' ');

// Draws a uniform index in [0, size-1] from r and returns a reference into the list, which must
// not be empty.
template <class T> const QString &Pick(std::mt19937 &r, const T &list)
{
    return list[std::uniform_int_distribution<int>(0, int(list.size()) - 1)(r)];
}

} // namespace

// Spells millions by recursion, then walks the remainder's digits from the most significant. Each
// non-zero digit becomes a digit word plus its place word. Example: 15000 gives the digits "15000"
// with n = 5, so 1 is at place 4 and 5 is at place 3, and the three zeros are skipped.
QString ThaiAmountInWords(int amount)
{
    if (amount == 0)
        return kDigits[0] + QString::fromUtf8("บาท");
    QString out;
    if (amount >= 1000000) {
        // The recursive call ends with the three-character currency suffix, and chopped(3) strips
        // it before the millions word. So 2500000 spells 2, then the millions word, then 500000.
        out = ThaiAmountInWords(amount / 1000000).chopped(3) + QString::fromUtf8("ล้าน");
        amount %= 1000000;
    }
    // After the millions step the remainder is below 1000000, so it has at most six digits and
    // place never passes index 5 of kPlaces. An exact multiple of a million leaves amount 0, and
    // the loop does not run.
    QString digits = QString::number(amount);
    const int n = int(digits.size());
    for (int i = 0; i < n && amount; ++i) {
        int d = digits[i].digitValue();
        int place = n - 1 - i;
        if (d == 0)
            continue;
        // A tens digit of 2 and a final 1 after other digits take special words. A tens digit of 1
        // writes only the place word.
        if (place == 1 && d == 2)
            out += QString::fromUtf8("ยี่");
        else if (place == 1 && d == 1)
            ;
        else if (place == 0 && d == 1 && n > 1)
            out += QString::fromUtf8("เอ็ด");
        else
            out += kDigits[d];
        out += kPlaces[place];
    }
    return out + QString::fromUtf8("บาท");
}

TMadeUpPage MakeThaiPage(std::mt19937 &random, int lines, int lineChars)
{
    TMadeUpPage page;
    // Only the words of finished lines are on the page: the line being
    // filled when the page is full is not printed.
    QSet<QString> content, inLine;
    QString line;
    auto put = [&](const QString &word, bool isContent) {
        // Wraps before a word that, with its separating space, would pass lineChars. An empty line
        // accepts any word, so a word longer than lineChars gets a line of its own that exceeds
        // the limit. The finished line's content words join content only at this point.
        if (!line.isEmpty() && line.size() + word.size() + 1 > lineChars) {
            page.Lines << line;
            line.clear();
            content.unite(inLine);
            inLine.clear();
        }
        // Thai separates phrases, not words: a space only now and then.
        if (!line.isEmpty() && (isContent || std::uniform_int_distribution<int>(0, 3)(random) == 0))
            line += QLatin1Char(' ');
        line += word;
        if (isContent)
            inLine.insert(word);
    };
    // The count is checked only between groups, so the group that finishes the last line may
    // already have started another line, and that line is discarded.
    while (page.Lines.size() < lines) {
        // Five equally likely groups: a named person with a position, a province, two subjects, an
        // amount in words, or four filler words.
        switch (std::uniform_int_distribution<int>(0, 4)(random)) {
        case 0:
            put(QString::fromUtf8("นาย"), false);
        {
            QString first = Pick(random, kFirstNames);
            // random() % 3 is non-zero about two times in three. Most surnames are therefore two
            // parts joined without a space, and the rest are taken whole.
            QString surname = random() % 3 ? Pick(random, kSurnameParts) + Pick(random, kSurnameParts)
                                           : Pick(random, kSurnames);
            put(first, true);
            put(surname, true);
            page.People << first + QLatin1Char(' ') + surname;
        }
            put(QString::fromUtf8("ตำแหน่ง"), false);
            put(Pick(random, kPositions), true);
            break;
        case 1:
            put(QString::fromUtf8("จังหวัด"), false);
            put(Pick(random, kProvinces), true);
            break;
        case 2:
            put(Pick(random, kSubjects), true);
            put(Pick(random, kSubjects), true);
            break;
        case 3:
            put(QString::fromUtf8("เป็นเงิน"), false);
            // The multiplier is 1 to 999 hundreds, giving 100 to 99900, always below the millions
            // branch.
            put(ThaiAmountInWords(std::uniform_int_distribution<int>(1, 999)(random) * 100), true);
            break;
        default:
            for (int i = 0; i < 4; ++i)
                put(Pick(random, kFiller), false);
        }
    }
    // QSet iteration order is unspecified, so sorting gives a stable word order.
    page.ContentWords = QStringList(content.begin(), content.end());
    page.ContentWords.sort();
    return page;
}
