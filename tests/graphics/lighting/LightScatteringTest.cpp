// The sky light-scattering model against the published values at the
// defaults (Tokyo, 1 January, noon) and its input rules.
#include <gtest/gtest.h>

#include "ls/LightScattering.h"

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;

TEST(LightScattering, SunAtTheDefaults)
{
    CLightScattering ls;
    const lsCSolar& s = ls.solar();
    EXPECT_NEAR(s.equationOfTime(), -0.0517f, 0.0005f);
    EXPECT_NEAR(s.declination(), -23.02f, 0.02f);
    EXPECT_NEAR(ls.getSolarElevation(), 0.545f, 0.002f);
    EXPECT_NEAR(ls.getSolarElevation() * 180 / kPi, 31.2f, 0.1f);
    EXPECT_NEAR(ls.getSolarAzimuth(), 0.0745f, 0.002f);
    lsSint32 h, m;
    ls.getSunrise(h, m);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(m, 55);
    ls.getSunset(h, m);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(m, 33);
}

TEST(LightScattering, AfternoonSunIsWestAndLower)
{
    CLightScattering ls;
    const float noon = ls.getSolarElevation();
    ls.setHourAndMinute(15, 0);
    ls.execute();
    EXPECT_LT(ls.getSolarElevation(), noon);
    EXPECT_GT(ls.getSolarAzimuth(), 0.5f);   // west of south
    ls.setHourAndMinute(9, 0);
    ls.execute();
    EXPECT_LT(ls.getSolarAzimuth(), -0.5f);   // east of south
}

TEST(LightScattering, DatesAreCheckedAndRefusedOnesKeepTheOldDate)
{
    CLightScattering ls;
    EXPECT_EQ(ls.setMonthAndDay(2, 29), 1u);
    EXPECT_EQ(ls.solar().getMonth(), 1);
    EXPECT_EQ(ls.solar().getDay(), 1);
    EXPECT_FALSE(ls.anyFlag());
    EXPECT_EQ(ls.setMonthAndDay(13, 1), 1u);
    EXPECT_EQ(ls.setMonthAndDay(4, 31), 1u);
    EXPECT_EQ(ls.solar().getMonth(), 1);
    EXPECT_EQ(ls.setMonthAndDay(12, 31), 0u);
    EXPECT_EQ(ls.solar().getMonth(), 12);
    EXPECT_EQ(ls.solar().getDay(), 31);
    EXPECT_TRUE(ls.anyFlag());
    // The same date again flags nothing.
    ls.execute();
    EXPECT_EQ(ls.setMonthAndDay(12, 31), 0u);
    EXPECT_FALSE(ls.anyFlag());
}

TEST(LightScattering, TurbidityComparesWithTheAtmosphere)
{
    CLightScattering ls;
    EXPECT_EQ(ls.attenuation().getTurbidity(), 0.0f);
    EXPECT_EQ(ls.mie().getTurbidity(), 1.0f);
    ls.setTurbidity(0.0f);
    EXPECT_EQ(ls.mie().getTurbidity(), 1.0f);
    EXPECT_FALSE(ls.anyFlag());
    ls.setTurbidity(2.0f);
    EXPECT_EQ(ls.mie().getTurbidity(), 2.0f);
    EXPECT_EQ(ls.attenuation().getTurbidity(), 2.0f);
    ls.setTurbidity(std::nanf(""));   // a NaN always counts as a change
    EXPECT_TRUE(ls.anyFlag());
}

TEST(LightScattering, ScatteringCoefficients)
{
    EXPECT_NEAR((lsCRayleigh::RefractiveIndexOfAir(0.65f) - 1.0f) * 1e4f, 2.763f, 0.002f);
    CLightScattering ls;
    float r, g, b;
    ls.getRayleighScatteringCoefficient(r, g, b);
    EXPECT_NEAR(r, 6.11e-6f, 0.02e-6f);
    EXPECT_NEAR(g, 1.042e-5f, 0.003e-5f);
    EXPECT_NEAR(b, 2.195e-5f, 0.005e-5f);
    ls.getMieScatteringCoefficient(r, g, b);
    EXPECT_NEAR(r, 2.99e-5f, 0.02e-5f);
    EXPECT_NEAR(g, 3.86e-5f, 0.02e-5f);
    EXPECT_NEAR(b, 5.48e-5f, 0.03e-5f);
    ls.setTurbidity(2.0f);
    ls.execute();
    ls.getMieScatteringCoefficient(r, g, b);
    EXPECT_NEAR(r, 5.74e-3f, 0.02e-3f);
    EXPECT_NEAR(g, 7.40e-3f, 0.03e-3f);
    EXPECT_NEAR(b, 1.05e-2f, 0.005e-2f);
}

TEST(LightScattering, AirMassAndTransmittance)
{
    lsCSolarAttenuation a;
    EXPECT_NEAR(a.airMass(0.0f), 1.0f / (0.15f * std::pow(3.885f, -1.253f)), 0.01f);
    EXPECT_NEAR(a.airMass(0.0f), 36.5f, 0.1f);
    EXPECT_NEAR(a.airMass(kPi / 2), 1.0f, 0.001f);
    // Blue is scattered away more than red; a low sun loses more than a high one.
    EXPECT_LT(a.atmosphereTransmittance(0.475f, 1.0f), a.atmosphereTransmittance(0.65f, 1.0f));
    EXPECT_LT(a.atmosphereTransmittance(0.65f, 0.05f), a.atmosphereTransmittance(0.65f, 1.0f));
    EXPECT_GT(a.atmosphereTransmittance(0.65f, kPi / 2), 0.8f);
}

TEST(LightScattering, SpectrumRowsAndInterpolation)
{
    const struct { float wl, wrc; } kRows[] = {{0.400f, 1660}, {0.450f, 2090}, {0.500f, 1920}, {0.550f, 1880},
                                              {0.600f, 1770}, {0.650f, 1590}, {0.700f, 1410}};
    for (const auto& r : kRows) EXPECT_NEAR(GetSolarEnergy(r.wl), r.wrc, 0.5f) << r.wl;
    EXPECT_EQ(GetSolarEnergy(0.3f), 1660.0f);
    EXPECT_EQ(GetSolarEnergy(0.9f), 1410.0f);
    EXPECT_NEAR(GetSolarEnergy(0.475f), (2090.0f + 1920.0f) / 2, 0.5f);
    EXPECT_NEAR(SolarEnergyTblWrc(25), (1660.0f + 2090.0f) / 2, 0.01f);
    for (int n = 0; n <= 300; ++n) {
        EXPECT_GE(SolarEnergyTblWrc(n), 1310.0f);
        EXPECT_LE(SolarEnergyTblWrc(n), 2130.0f);
    }
    EXPECT_EQ(lsCMie::GetK(0.3f), 0.650393f);
    EXPECT_EQ(lsCMie::GetK(0.9f), 0.689449f);
}

// A wavelength that is not a finite number is never turned into a table
// index, and the model's setter keeps the wavelengths it had.
TEST(LightScattering, WavelengthsThatAreNotFiniteAreNeverLookedUpAndAreRefused)
{
    const float nan = std::nanf(""), inf = INFINITY;
    EXPECT_EQ(lsCMie::GetK(nan), lsCMie::GetK(0.3f));
    EXPECT_EQ(lsCMie::GetK(inf), lsCMie::GetK(0.9f));
    EXPECT_EQ(lsCMie::GetK(-inf), lsCMie::GetK(0.3f));
    EXPECT_EQ(GetSolarEnergy(nan), GetSolarEnergy(0.3f));
    lsCSolarAttenuation a;
    (void)a.atmosphereTransmittance(nan, 1.0f);   // the absorption tables as well
    CLightScattering ls;
    float r0, g0, b0;
    ls.getMieScatteringCoefficient(r0, g0, b0);
    ls.setWaveLenght(nan, inf, 0.475f);   // blue as it was
    EXPECT_FALSE(ls.anyFlag()) << "nothing changed";
    ls.setWaveLenght(nan, -inf, 0.5f);
    ls.execute();
    float r, g, b;
    ls.getMieScatteringCoefficient(r, g, b);
    EXPECT_EQ(r, r0);
    EXPECT_EQ(g, g0);
    EXPECT_TRUE(std::isfinite(b));
    EXPECT_NE(b, b0);
}

TEST(LightScattering, PolarDayAndNight)
{
    CLightScattering ls;
    ls.setLatitudeAndLongitude(80.0f, 139.74f);   // January at 80 N: polar night
    ls.execute();
    lsSint32 h, m;
    ls.getSunrise(h, m);
    EXPECT_EQ(h * 60 + m, 0);
    ls.getSunset(h, m);
    EXPECT_EQ(h * 60 + m, 1439);
    EXPECT_LT(ls.getSolarElevation(), 0.0f);
    float r, g, b;
    ls.getSolarEnergy(r, g, b);   // as if on the horizon: dim but not zero
    EXPECT_GT(r, 0.0f);
}

// With the sun straight overhead the azimuth has no direction of its own:
// the rounding of the position terms must not turn the sun into NaN.
TEST(LightScattering, SunOverheadStaysANumber)
{
    int overhead = 0;
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= 28; day += 3) {
            CLightScattering ls;
            ASSERT_EQ(ls.setMonthAndDay(month, day), 0);
            ls.execute();
            const float dec = ls.solar().declination();
            const float lon = 135.0f - 15.0f * ls.solar().equationOfTime();   // the hour angle 0 at 12:00
            for (int k = -4; k <= 4; ++k) {
                ls.setLatitudeAndLongitude(dec + float(k) * 1e-6f, lon);
                ls.execute();
                ASSERT_TRUE(std::isfinite(ls.getSolarElevation())) << month << "/" << day << " k " << k;
                ASSERT_TRUE(std::isfinite(ls.getSolarAzimuth())) << month << "/" << day << " k " << k;
                EXPECT_NEAR(ls.getSolarElevation(), kPi / 2, 0.01f);
                float r, g, b;
                ls.getSolarEnergy(r, g, b);
                EXPECT_TRUE(std::isfinite(r) && std::isfinite(g) && std::isfinite(b));
                overhead += ls.getSolarElevation() > kPi / 2 - 0.001f;
            }
        }
    EXPECT_GT(overhead, 0);
}

// A place that is not a number has no sunrise: it reads 0:00. Times past
// the int range stay whole hours and minutes at the range's end.
TEST(LightScattering, SunriseOfAPlaceThatIsNotANumberIsDefined)
{
    const struct {
        float lat, lon;
        bool nan;
    } cases[] = {{std::nanf(""), 139.74f, true}, {35.0f, 3e38f, false}, {35.0f, -3e38f, false}, {35.0f, INFINITY, false}};
    for (const auto& c : cases) {
        CLightScattering ls;
        ls.setLatitudeAndLongitude(c.lat, c.lon);
        ls.execute();
        lsSint32 h = -1, m = -1;
        for (int which = 0; which < 2; ++which) {
            if (which == 0) {
                ls.getSunrise(h, m);
            } else {
                ls.getSunset(h, m);
            }
            if (c.nan) {
                EXPECT_EQ(h * 60 + m, 0) << c.lat << " " << c.lon << " " << which;
            } else {
                EXPECT_GT(m, -60) << c.lat << " " << c.lon << " " << which;
                EXPECT_LT(m, 60) << c.lat << " " << c.lon << " " << which;
            }
        }
    }
}

}  // namespace
