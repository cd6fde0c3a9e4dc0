#pragma once
// Thai office pages made up from word lists: letters, minutes and invoices
// with people's names, provinces, subjects and amounts in words, and the
// content words a user would look each page up by.
#include <QString>
#include <QStringList>

#include <random>

struct TMadeUpPage {
    QStringList Lines;        // the page's text, one printed line each
    QStringList ContentWords; // distinct words to search for (names, places, subjects, amounts)
    QStringList People;       // "first-name surname" of everyone named on the page
};

// Thai words for an amount, as written on cheques ("หนึ่งหมื่นห้าพันบาท").
QString ThaiAmountInWords(int amount);

// A page of about `lines` lines of up to `lineChars` characters.
TMadeUpPage MakeThaiPage(std::mt19937 &random, int lines = 24, int lineChars = 70);
