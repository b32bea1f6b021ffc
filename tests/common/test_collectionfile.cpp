#include "collectionfile.h"
#include "testsupport.h"

#include <QTest>

using namespace qav;

class CollectionFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void workedExampleByteForByte()
    {
        const CollectionEntry e{"Hochzeitstag", "05.03.1960", "Fische", 12, "Eltern"};
        const QByteArray expected = "\"Hochzeitstag\",\"05.03.1960\",\"Fische\",12,\"Eltern\"";
        QCOMPARE(expected.size(), 48);
        QCOMPARE(serializeCollection({e}), expected + "\r\n");
    }
};

QTEST_GUILESS_MAIN(CollectionFileTest)
#include "test_collectionfile.moc"
