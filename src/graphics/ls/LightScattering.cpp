// The sky light-scattering model: sun position (Fourier declination and
// equation of time), Kasten's air mass, Leckner's spectral transmittances,
// Owens' refractive index inside the Rayleigh coefficient, and the Mie
// coefficient from turbidity.
// Sections: [tables] [sun] [atmosphere] [scattering] [model]
#include "LightScattering.h"
#include "PxNumber.h"

#include <cfloat>
#include <cmath>

namespace {

// ---- [tables] -----------------------------------------------------------------
constexpr lsSint32 DayTbl[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// February has 28 days, so 29 February is refused by setDay and the day number stays within the
// 365 that dayAngle divides by.
constexpr lsSint32 MonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The extraterrestrial spectrum is known here only every 0.050 um (WRC
// column); the 1 nm rows between are the straight line between the two known
// rows around them. This is the one place that fills the rows.
constexpr lsFloat32 kWrcKnown[7] = {1660, 2090, 1920, 1880, 1770, 1590, 1410};   // 0.400, 0.450 .. 0.700
// Row n stands for 0.400 um + n nm, so row 300 is 0.700 um.
struct SolarEnergyTable {
    lsFloat32 wrc[301];
    SolarEnergyTable()
    {
        for (int n = 0; n <= 300; ++n) {
            const int k = n / 50, r = n % 50;
            // A known row is taken directly, which also keeps n = 300 (k = 6) from reading
            // kWrcKnown[7] past the end. Row 75 has k = 1 and r = 25: 2090 + (1920 - 2090) * 0.5 =
            // 2005.
            wrc[n] = r == 0 ? kWrcKnown[k]
                            : kWrcKnown[k] + (kWrcKnown[k + 1] - kWrcKnown[k]) * (lsFloat32(r) / 50.0f);
        }
    }
};
const SolarEnergyTable& Spectrum()
{
    // Built on the first call, so a model constructed during static initialisation elsewhere still
    // finds the table filled.
    static const SolarEnergyTable t;
    return t;
}

// 0.38 to 0.78 um in steps of 0.01, read by lsCMie::GetK.
constexpr lsFloat32 KTbl[41] = {
    0.650393f, 0.653435f, 0.656387f, 0.657828f, 0.660644f, 0.662016f, 0.663365f, 0.665996f, 0.667276f,
    0.668532f, 0.669765f, 0.670974f, 0.672160f, 0.673323f, 0.674462f, 0.675578f, 0.676670f, 0.677739f,
    0.678784f, 0.678781f, 0.679802f, 0.680800f, 0.681775f, 0.681771f, 0.682722f, 0.683649f, 0.683646f,
    0.684550f, 0.684546f, 0.685426f, 0.686282f, 0.686279f, 0.687112f, 0.687108f, 0.687917f, 0.687913f,
    0.688699f, 0.688695f, 0.688691f, 0.689453f, 0.689449f};
// 0.29 to 0.605 um in steps of 0.005; Ko goes on in KoTbl2 after that.
constexpr lsFloat32 KoTbl[64] = {
    38, 20, 10, 4.8f, 2.7f, 1.35f, 0.8f, 0.38f, 0.16f, 0.075f, 0.04f, 0.019f, 0.007f,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0.003f, 0.003f, 0.004f, 0.006f, 0.008f, 0.009f, 0.012f, 0.014f, 0.017f, 0.021f, 0.025f, 0.03f, 0.035f,
    0.04f, 0.045f, 0.048f, 0.057f, 0.063f, 0.07f, 0.075f, 0.08f, 0.085f, 0.095f, 0.103f, 0.11f, 0.12f,
    0.122f, 0.12f, 0.118f, 0.115f, 0.12f, 0.125f, 0.13f};
// 0.61 to 0.77 um in steps of 0.01, twice the step of KoTbl, so the two cannot share one position
// formula.
constexpr lsFloat32 KoTbl2[17] = {0.12f, 0.105f, 0.09f, 0.079f, 0.067f, 0.057f, 0.048f, 0.036f, 0.028f,
                                  0.023f, 0.018f, 0.014f, 0.011f, 0.01f, 0.009f, 0.007f, 0.004f};
constexpr lsFloat32 KgTbl[2] = {3.0f, 0.21f};
// 0.69 to 1.00 um in steps of 0.01.
constexpr lsFloat32 KwTbl[32] = {0.016f, 0.024f, 0.0125f, 1, 0.87f, 0.061f, 0.001f, 0.00001f, 0.00001f, 0.0006f,
                                 0.0175f, 0.036f, 0.33f, 1.53f, 0.66f, 0.155f, 0.003f, 0.00001f, 0.00001f,
                                 0.0026f, 0.063f, 2.1f, 1.6f, 1.25f, 27, 38, 41, 26, 3.1f, 1.48f, 0.125f,
                                 0.0025f};
static_assert(sizeof(KoTbl) / sizeof(KoTbl[0]) == 64);

constexpr lsFloat32 kPi = 3.1415927f;
constexpr lsFloat32 kTwoPi = 6.2831855f;
lsFloat32 Rad(lsFloat32 deg) { return deg * kPi / 180.0f; }

// (1 - f) table[i] + f table[i + 1] at table position pos, held to the
// table's ends; a position that is not a number gives the first entry.
template <size_t N>
lsFloat32 Lerp(const lsFloat32 (&table)[N], lsFloat32 pos)
{
    if (!(pos > 0.0f)) return table[0];
    // Stopping at the last entry here keeps table[n + 1] below inside the array.
    if (!(pos < lsFloat32(N - 1))) return table[N - 1];
    const lsFloat32 i = floorf(pos);
    const lsFloat32 f = pos - i;
    const int n = int(i);
    return f == 0.0f ? table[n] : (1.0f - f) * table[n] + f * table[n + 1];
}

// Wavelength in um; outside 0.29 to 0.77, and for a NaN, the result is 0. For example 0.5 um is
// position 42 of KoTbl, about 0.03.
lsFloat32 Ko(lsFloat32 wl)
{
    if (wl < 0.29f) return 0.0f;
    if (wl < 0.605f) return Lerp(KoTbl, (wl - 0.29f) / 0.005f);
    // Bridges the gap between the last entry of KoTbl and the first of KoTbl2: 0.6075 um is
    // halfway from 0.13 to 0.12, so 0.125.
    if (wl < 0.61f) {
        const lsFloat32 a = (wl - 0.605f) / 0.005f, f = a - floorf(a);
        return (1.0f - f) * KoTbl[63] + f * KoTbl2[0];
    }
    if (wl < 0.77f) return Lerp(KoTbl2, (wl - 0.61f) / 0.01f);
    if (wl == 0.77f) return KoTbl2[16];
    return 0.0f;
}
lsFloat32 Kg(lsFloat32 wl)
{
    // The band starts with a step, from 0 just below 0.76 um to 3.0 at it, then falls to 0.21 at
    // 0.77 um.
    if (wl < 0.76f) return 0.0f;
    if (wl < 0.77f) return Lerp(KgTbl, (wl - 0.76f) / 0.01f);
    return wl == 0.77f ? 0.21f : 0.0f;
}
lsFloat32 Kw(lsFloat32 wl)
{
    if (wl < 0.69f) return 0.0f;
    if (wl < 1.0f) return Lerp(KwTbl, (wl - 0.69f) / 0.01f);
    return wl == 1.0f ? KwTbl[31] : 0.0f;
}

// A float setter's "changed": a NaN on either side always counts.
bool Differs(lsFloat32 a, lsFloat32 b) { return !(a == b); }

}  // namespace

// The index is held to 0..300, so a caller may ask for the row after the last one.
lsFloat32 SolarEnergyTblWrc(int n) { return Spectrum().wrc[n < 0 ? 0 : n > 300 ? 300 : n]; }

lsFloat32 GetSolarEnergy(lsFloat32 wl)
{
    if (!(wl > 0.4f)) return SolarEnergyTblWrc(0);   // a NaN as well
    if (wl >= 0.7f) return SolarEnergyTblWrc(300);
    // Position in 1 nm rows: 0.4255 um gives 25.5, halfway between row 25 (1875) and row 26
    // (1883.6), so about 1879.3.
    const lsFloat32 a = (wl - 0.4f) * 1000.0f;
    const lsFloat32 n = floorf(a);
    if (a == n) return SolarEnergyTblWrc(int(n));
    const lsFloat32 f = a - n;
    return (1.0f - f) * SolarEnergyTblWrc(int(n)) + f * SolarEnergyTblWrc(int(n) + 1);
}

// ---- [sun] ----------------------------------------------------------------------
lsError lsCSolar::setMonth(lsSint32 m)
{
    // Only the month is checked; the stored day is left as it is, even if the new month is
    // shorter. setMonthAndDay checks the pair.
    if (m < 1 || m > 12) return 1;
    m_month = m;
    return 0;
}
lsError lsCSolar::setDay(lsSint32 d)
{
    // The limit comes from the stored month, so the month has to be set before the day.
    if (d < 1 || d > MonthDays[m_month - 1]) return 1;
    m_day = d;
    return 0;
}
lsError lsCSolar::setMonthAndDay(lsSint32 m, lsSint32 d)
{
    // Kept so that a refused day leaves the whole date unchanged: from March, (2, 30) first stores
    // month 2, then setDay fails and month 3 comes back.
    const lsSint32 old = m_month;
    if (setMonth(m) != 0) return 1;
    if (setDay(d) != 0) {
        m_month = old;
        return 1;
    }
    return 0;
}

lsFloat32 lsCSolar::dayAngle() const
{
    // Day of the year counted from 1: 21 March is 21 + 59 = 80, an angle of about 1.377 radians.
    const lsSint32 N = m_day + DayTbl[m_month - 1];
    return kTwoPi * lsFloat32(N) / 365.0f;
}
// In degrees, so callers convert with Rad. Day 80 gives about -0.25, close to the equinox.
lsFloat32 lsCSolar::declination() const
{
    const lsFloat32 w = dayAngle();
    return 0.3622133f - 23.24763f * cosf(w + 0.153231f) - 0.3368908f * cosf(2 * w + 0.2070988f) -
           0.1852646f * cosf(3 * w + 0.6201293f);
}
// In hours: elevationAndAzimuth multiplies it by 15 to get degrees, and sunriseAndSunset subtracts
// it from clock hours.
lsFloat32 lsCSolar::equationOfTime() const
{
    const lsFloat32 w = dayAngle();
    return -0.0002786409f + 0.1227715f * cosf(w + 1.498311f) - 0.1654575f * cosf(2 * w - 1.261546f) -
           0.00535383f * cosf(3 * w - 1.1571f);
}

void lsCSolar::elevationAndAzimuth(lsFloat32& elevation, lsFloat32& azimuth) const
{
    const lsFloat32 T = lsFloat32(m_hour) + lsFloat32(m_minute) / 60.0f;
    const lsFloat32 E = equationOfTime();
    // The hour angle, 15 degrees per hour and zero when the sun crosses the meridian. At 15:00 on
    // the standard longitude with E = 0 it is 45 degrees; a place further east is ahead of the
    // clock.
    const lsFloat32 t = Rad((T - 12.0f) * 15.0f + m_longitude - m_standardLongitude + 15.0f * E);
    const lsFloat32 phi = Rad(m_latitude), delta = Rad(declination());
    // Rounding can put the sine of a sun overhead just past 1, and its
    // azimuth has no direction then (0 / 0): both are held to the functions'
    // domains, an azimuth without a direction being south.
    const lsFloat32 s = PxClampFinite(sinf(phi) * sinf(delta) + cosf(phi) * cosf(delta) * cosf(t), -1.0f, 1.0f,
                                      std::nanf(""));
    // The cosine of the elevation, never negative because asinf stays within -90 to 90 degrees.
    const lsFloat32 c = sqrtf(1.0f - s * s);
    elevation = asinf(s);
    lsFloat32 a = acosf(PxClampFinite((s * sinf(phi) - sinf(delta)) / (c * cosf(phi)), -1.0f, 1.0f, 1.0f));
    // acosf gives only the size of the angle from south. The sign follows sin(t): negative before
    // the meridian, positive after it.
    if (cosf(delta) * sinf(t) / c < 0.0f) a = -a;
    azimuth = a;
}

void lsCSolar::sunriseAndSunset(lsFloat32& sunrise, lsFloat32& sunset) const
{
    const lsFloat32 phi = Rad(m_latitude), delta = Rad(declination());
    // The cosine of the hour angle at which the elevation is zero, found by setting the sine in
    // elevationAndAzimuth to 0.
    const lsFloat32 x = -(sinf(phi) * sinf(delta)) / (cosf(phi) * cosf(delta));
    // The sun does not cross the horizon on this date, so acosf has no answer; the span given is
    // 00:00 to 23:59 in minutes.
    if (x > 1.0f || x < -1.0f) {
        sunrise = 0.0f;
        sunset = 1439.0f;
        return;
    }
    const lsFloat32 E = equationOfTime();
    const lsFloat32 t0 = acosf(x) * 180.0f / kPi;
    // Solves the hour angle formula of elevationAndAzimuth for clock time, so the two must change
    // together. With t0 = 90, E = 0 and the standard longitude, sunset is 1080 (18:00) and sunrise
    // 360 (06:00).
    sunset = ((t0 - m_longitude + m_standardLongitude) / 15.0f + 12.0f - E) * 60.0f;
    sunrise = ((-t0 - m_longitude + m_standardLongitude) / 15.0f + 12.0f - E) * 60.0f;
}

lsFloat32 lsCSolar::solarEnergyStandard(lsFloat32 wl) const { return GetSolarEnergy(wl); }
lsFloat32 lsCSolar::solarEnergy(lsFloat32 wl) const
{
    // The yearly change in the sun's distance: a factor of about 1.033 at the turn of the year and
    // 0.967 at midyear.
    return (1.0f + 0.033f * cosf(dayAngle())) * GetSolarEnergy(wl);
}

// ---- [atmosphere] -----------------------------------------------------------------
void lsCSolarAttenuation::setLandElevation(lsFloat32 le) { m_n = powf(1.0f - le / 44308.0f, 5.527f); }

// Takes radians, but the power term wants degrees. Its base must stay positive, so an elevation
// below about -3.885 degrees gives a NaN; execute passes 0 or more. With m_n = 1 the result is
// about 1 overhead and 36.5 at the horizon.
lsFloat32 lsCSolarAttenuation::airMass(lsFloat32 se) const
{
    return m_n / (sinf(se) + 0.15f * powf(se * 180.0f / kPi + 3.885f, -1.253f));
}

// Adds up one attenuation term per cause and applies the sum exponentially over the air mass. wl
// is in um, se in radians.
lsFloat32 lsCSolarAttenuation::atmosphereTransmittance(lsFloat32 wl, lsFloat32 se) const
{
    const lsFloat32 m = airMass(se);
    // The guards avoid an infinite power at wavelength 0 and a division by a zero reference
    // pressure.
    const lsFloat32 Cr = (wl == 0.0f || m_p0 == 0.0f) ? 0.0f : 0.008735f * powf(wl, -4.08f) * m_p / m_p0;
    const lsFloat32 Co = m_ozoneAmount * Ko(wl);
    const lsFloat32 kg = Kg(wl);
    const lsFloat32 Cg = 1.41f * kg / powf(1.0f + 118.93f * kg * m, 0.45f);
    const lsFloat32 T = m_temperature + 273.15f;
    // The amount of water vapour from humidity and temperature; T must be in kelvin here, hence
    // the 273.15 above.
    const lsFloat32 w = 0.00493f * m_humidity / T * expf(26.23f - 5416.0f / T);
    const lsFloat32 kw = Kw(wl);
    const lsFloat32 Cw = 0.2385f * kw * w / powf(1.0f + 20.07f * kw * w * m, 0.45f);
    // Linear in turbidity: the bracket is about 0.0002 at 1 and 0.0463 at 2.
    const lsFloat32 Ca = wl == 0.0f ? 0.0f : (0.04608366f * m_turbidity - 0.04586026f) * powf(wl, -1.3f);
    return expf(-m * (Cr + Co + Cg + Cw + Ca));
}

// ---- [scattering] -------------------------------------------------------------------
lsFloat32 lsCRayleigh::RefractiveIndexOfAir(lsFloat32 wl)
{
    // The squared wavenumber in um^-2, so wl must be in um. The divisors below reach zero near
    // 0.088 and 0.160 um, well under visible light.
    const lsFloat32 s2 = powf(wl, -2.0f);
    // Fixed air at 1013.25 mbar and 15 degrees C, independent of the pressure and temperature in
    // lsCSolarAttenuation.
    const lsFloat32 P = 1013.25f, T = 288.15f;
    const lsFloat32 D = (P / T) * (1.0f + P * (57.90e-8f - 9.325e-4f / T + 0.25844f / (T * T)));
    return 1.0f + (2371.34f + 683939.7f / (130.0f - s2) + 4547.3f / (38.9f - s2)) * D * 1e-8f;
}

lsFloat32 lsCRayleigh::totalScatteringCoefficient(lsFloat32 wl) const
{
    const lsFloat32 n = RefractiveIndexOfAir(wl);
    // From um to metres, since the fourth power below makes a unit slip enormous. That power alone
    // makes 0.40 um scatter about 9.4 times as strongly as 0.70 um.
    const lsFloat32 lambda = wl * 1e-6f;
    const lsFloat32 n21 = n * n - 1.0f;
    const lsFloat32 pi3 = kPi * kPi * kPi;
    return 8.0f * pi3 * n21 * n21 / (3.0f * m_N * powf(lambda, 4.0f)) * (6.0f + 3.0f * m_pn) / (6.0f - 7.0f * m_pn);
}

void lsCMie::setTurbidity(lsFloat32 t)
{
    m_turbidity = t;
    // Worked out here so that it follows every change of turbidity. It is close to zero at
    // turbidity 1 and needs about 0.995 or more to stay non-negative.
    m_concentration = (0.06544205f * t - 0.06509887f) * 1e-15f;
}

lsFloat32 lsCMie::GetK(lsFloat32 wl)
{
    if (wl <= 0.38f) return KTbl[0];
    if (wl >= 0.78f) return KTbl[40];
    // One entry per 0.01 um: 0.55 um is position 17, about 0.6777.
    return Lerp(KTbl, (wl - 0.38f) * 100.0f);
}

lsFloat32 lsCMie::totalScatteringCoefficient(lsFloat32 wl) const
{
    const lsFloat32 lambda = wl * 1e-6f;
    // m_v sets how strongly the wavelength counts: at 4 the power is (2 pi / lambda) squared, at 2
    // it drops out and only GetK still varies.
    return powf(2.0f * kPi / lambda, m_v - 2.0f) * 0.434f * m_concentration * kPi * GetK(wl);
}

// ---- [model] ----------------------------------------------------------------------
CLightScattering::CLightScattering()
{
    m_mie.setTurbidity(1.0f);
    // Differs from the Mie value on purpose of comparison: setTurbidity tests against this one, so
    // a first call with 1 counts as a change and brings both to the same value.
    m_solarAttenuation.setTurbidity(0.0f);
    execute();
}

void CLightScattering::setStandardLongitude(lsFloat32 slon)
{
    // An unchanged value raises no flag, so feeding the same settings every frame costs no
    // recalculation.
    if (!Differs(slon, m_solar.getStandardLongitude())) return;
    m_solar.setStandardLongitude(slon);
    m_solarFlag = 1;
}
void CLightScattering::setLatitudeAndLongitude(lsFloat32 lat, lsFloat32 lon)
{
    if (!Differs(lat, m_solar.getLatitude()) && !Differs(lon, m_solar.getLongitude())) return;
    m_solar.setLatitude(lat);
    m_solar.setLongitude(lon);
    m_solarFlag = 1;
}
void CLightScattering::setHourAndMinute(lsSint32 h, lsSint32 m)
{
    // No range check: the hour angle is periodic, so hour 24 puts the sun where hour 0 does.
    if (h == m_solar.getHour() && m == m_solar.getMinute()) return;
    m_solar.setHour(h);
    m_solar.setMinute(m);
    m_solarFlag = 1;
}
lsError CLightScattering::setMonthAndDay(lsSint32 m, lsSint32 d)
{
    if (m == m_solar.getMonth() && d == m_solar.getDay()) return 0;
    const lsError e = m_solar.setMonthAndDay(m, d);
    // A refused date leaves both the old date and its results in place.
    if (e == 0) m_solarFlag = 1;
    return e;
}
void CLightScattering::setTurbidity(lsFloat32 t)
{
    // Only the attenuation's copy is compared, so the two turbidities must be set together, as
    // here.
    if (!Differs(t, m_solarAttenuation.getTurbidity())) return;
    m_solarAttenuation.setTurbidity(t);
    m_mie.setTurbidity(t);
    m_solarAttenuationFlag = 1;
    m_mieFlag = 1;
}
void CLightScattering::setWaveLenght(lsFloat32 wlr, lsFloat32 wlg, lsFloat32 wlb)
{
    const lsFloat32 wl[3] = {wlr, wlg, wlb};
    for (int i = 0; i < 3; ++i)
        if (std::isfinite(wl[i]) && Differs(wl[i], m_waveLength[i])) {   // a non-finite one keeps the old
            m_waveLength[i] = wl[i];
            // Flagged per channel, so changing one wavelength does not recompute the Rayleigh and
            // Mie coefficients of the other two.
            m_waveLengthFlag[i] = 1;
        }
}

void CLightScattering::getSunrise(lsSint32& h, lsSint32& m) const
{
    // Whole minutes after midnight: 372.8 becomes 372, which is 6:12.
    const lsSint32 t = PxSatF32S32(floorf(m_sunrise));   // the minutes of a place that is not a number: 0
    h = t / 60;
    m = t % 60;
}
void CLightScattering::getSunset(lsSint32& h, lsSint32& m) const
{
    const lsSint32 t = PxSatF32S32(floorf(m_sunset));
    h = t / 60;
    m = t % 60;
}
void CLightScattering::getSolarEnergy(lsFloat32& r, lsFloat32& g, lsFloat32& b) const
{
    r = m_solarEnergy[0], g = m_solarEnergy[1], b = m_solarEnergy[2];
}
void CLightScattering::getRayleighScatteringCoefficient(lsFloat32& r, lsFloat32& g, lsFloat32& b) const
{
    r = m_rayleighScatteringCoefficient[0], g = m_rayleighScatteringCoefficient[1];
    b = m_rayleighScatteringCoefficient[2];
}
void CLightScattering::getMieScatteringCoefficient(lsFloat32& r, lsFloat32& g, lsFloat32& b) const
{
    r = m_mieScatteringCoefficient[0], g = m_mieScatteringCoefficient[1], b = m_mieScatteringCoefficient[2];
}

// Nonzero while an input has changed since the last execute.
lsBoolean CLightScattering::anyFlag() const
{
    return m_solarFlag | m_solarAttenuationFlag | m_mieFlag | m_waveLengthFlag[0] | m_waveLengthFlag[1] |
           m_waveLengthFlag[2];
}

void CLightScattering::execute()
{
    // Has to come before the loop, because the transmittance uses the new elevation.
    if (m_solarFlag) {
        m_solar.elevationAndAzimuth(m_solarElevation, m_solarAzimuth);
        m_solar.sunriseAndSunset(m_sunrise, m_sunset);
    }
    for (int i = 0; i < 3; ++i) {
        const lsFloat32 wl = m_waveLength[i];
        if (m_solarFlag || m_waveLengthFlag[i]) m_extraterrestrialSolarEnergy[i] = m_solar.solarEnergy(wl);
        // The sun's position changes the air mass, so the sun flag counts here too. A sun below
        // the horizon is treated as on it, which keeps airMass within its range.
        if (m_solarAttenuationFlag || m_waveLengthFlag[i] || m_solarFlag)
            m_atmosphereTransmittance[i] =
                m_solarAttenuation.atmosphereTransmittance(wl, m_solarElevation < 0.0f ? 0.0f : m_solarElevation);
        m_solarEnergy[i] = m_extraterrestrialSolarEnergy[i] * m_atmosphereTransmittance[i];
        // Depends on the wavelength alone, so neither the sun nor turbidity triggers it.
        if (m_waveLengthFlag[i]) m_rayleighScatteringCoefficient[i] = m_rayleigh.totalScatteringCoefficient(wl);
        if (m_mieFlag || m_waveLengthFlag[i]) m_mieScatteringCoefficient[i] = m_mie.totalScatteringCoefficient(wl);
    }
    // Cleared only after the loop, since all three channels test the same shared flags.
    m_solarFlag = m_solarAttenuationFlag = m_mieFlag = 0;
    m_waveLengthFlag[0] = m_waveLengthFlag[1] = m_waveLengthFlag[2] = 0;
}
