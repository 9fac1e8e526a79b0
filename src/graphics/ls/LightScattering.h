// The sky light-scattering model: the sun's elevation, azimuth, sunrise and
// sunset for a place, date and time; and per colour channel the
// extraterrestrial irradiance, the atmosphere's transmittance along the sun's
// path, the sun's irradiance at the ground and the Rayleigh and Mie total
// scattering coefficients of the air. Single-precision throughout; setters
// flag only what changed and execute() recomputes only that.
#pragma once
#include <cstdint>

typedef float    lsFloat32;
typedef int32_t  lsSint32;
typedef uint32_t lsUint;
typedef lsUint   lsBoolean;
typedef lsUint   lsError;   // 0 success, 1 invalid argument

// The sun's position for a place and local standard time.
class lsCSolar {
public:
    void setStandardLongitude(lsFloat32 v) { m_standardLongitude = v; }
    void setLatitude(lsFloat32 v) { m_latitude = v; }
    void setLongitude(lsFloat32 v) { m_longitude = v; }
    void setHour(lsSint32 v) { m_hour = v; }
    void setMinute(lsSint32 v) { m_minute = v; }
    lsError setMonth(lsSint32 m);               // 1 unless 1..12
    lsError setDay(lsSint32 d);                 // 1 unless 1..length of the stored month (February 28)
    lsError setMonthAndDay(lsSint32 m, lsSint32 d);   // the old month stays when the day is refused

    lsFloat32 getStandardLongitude() const { return m_standardLongitude; }
    lsFloat32 getLatitude() const { return m_latitude; }
    lsFloat32 getLongitude() const { return m_longitude; }
    lsSint32  getMonth() const { return m_month; }
    lsSint32  getDay() const { return m_day; }
    lsSint32  getHour() const { return m_hour; }
    lsSint32  getMinute() const { return m_minute; }

    void      elevationAndAzimuth(lsFloat32& elevation, lsFloat32& azimuth) const;   // radians; azimuth from south, + west
    void      sunriseAndSunset(lsFloat32& sunrise, lsFloat32& sunset) const;         // minutes after midnight
    lsFloat32 solarEnergyStandard(lsFloat32 wl) const;   // W m^-2 um^-1 at the mean distance
    lsFloat32 solarEnergy(lsFloat32 wl) const;           // the same at the date's distance

    lsFloat32 dayAngle() const;          // radians
    lsFloat32 declination() const;       // degrees
    lsFloat32 equationOfTime() const;    // hours

private:
    lsFloat32 m_standardLongitude = 135.0f;
    lsFloat32 m_latitude = 35.66f;
    lsFloat32 m_longitude = 139.74f;
    lsSint32  m_month = 1;
    lsSint32  m_day = 1;
    lsSint32  m_hour = 12;
    lsSint32  m_minute = 0;
};

// The atmosphere along the sun's path.
class lsCSolarAttenuation {
public:
    void setLandElevation(lsFloat32 le);   // metres; the pressure ratio that multiplies the air mass
    void setAtmosphericPressure(lsFloat32 p) { m_p = p; }
    void setOzoneAmount(lsFloat32 v) { m_ozoneAmount = v; }
    void setTemperature(lsFloat32 v) { m_temperature = v; }
    void setHumidity(lsFloat32 v) { m_humidity = v; }
    void setTurbidity(lsFloat32 v) { m_turbidity = v; }
    lsFloat32 getTurbidity() const { return m_turbidity; }
    lsFloat32 airMass(lsFloat32 se) const;                            // relative, Kasten
    lsFloat32 atmosphereTransmittance(lsFloat32 wl, lsFloat32 se) const;   // wl um, se radians

private:
    lsFloat32 m_p0 = 101.325f;
    lsFloat32 m_n = 1.0f;
    lsFloat32 m_p = 101.325f;
    lsFloat32 m_ozoneAmount = 0.35f;
    lsFloat32 m_temperature = 15.0f;
    lsFloat32 m_humidity = 50.0f;
    lsFloat32 m_turbidity = 1.0f;
};

class lsCRayleigh {
public:
    lsFloat32 totalScatteringCoefficient(lsFloat32 wl) const;   // per metre
    static lsFloat32 RefractiveIndexOfAir(lsFloat32 wl);

private:
    lsFloat32 m_pn = 0.035f;
    lsFloat32 m_N = 2.457e25f;
};

class lsCMie {
public:
    lsCMie() { setTurbidity(1.0f); }
    void      setTurbidity(lsFloat32 t);   // also the particle concentration
    lsFloat32 getTurbidity() const { return m_turbidity; }
    lsFloat32 totalScatteringCoefficient(lsFloat32 wl) const;   // per metre
    static lsFloat32 GetK(lsFloat32 wl);

private:
    lsFloat32 m_v = 4.0f;
    lsFloat32 m_concentration = 0.0f;
    lsFloat32 m_turbidity = 1.0f;
};

// The extraterrestrial spectrum's WRC column at wl (um), 0.400..0.700 in
// 0.001 steps; outside, the end rows.
lsFloat32 GetSolarEnergy(lsFloat32 wl);
// Row n (0..300) of the spectrum table.
lsFloat32 SolarEnergyTblWrc(int n);

class CLightScattering {
public:
    CLightScattering();

    void    setStandardLongitude(lsFloat32 slon);
    void    setLatitudeAndLongitude(lsFloat32 lat, lsFloat32 lon);
    void    setHourAndMinute(lsSint32 h, lsSint32 m);
    lsError setMonthAndDay(lsSint32 m, lsSint32 d);
    void    setTurbidity(lsFloat32 t);
    void    setWaveLenght(lsFloat32 wlr, lsFloat32 wlg, lsFloat32 wlb);

    void      getSunrise(lsSint32& h, lsSint32& m) const;
    void      getSunset(lsSint32& h, lsSint32& m) const;
    lsFloat32 getSolarElevation() const { return m_solarElevation; }
    lsFloat32 getSolarAzimuth() const { return m_solarAzimuth; }
    void getSolarEnergy(lsFloat32& r, lsFloat32& g, lsFloat32& b) const;
    void getRayleighScatteringCoefficient(lsFloat32& r, lsFloat32& g, lsFloat32& b) const;
    void getMieScatteringCoefficient(lsFloat32& r, lsFloat32& g, lsFloat32& b) const;

    void execute();

    const lsCSolar& solar() const { return m_solar; }
    const lsCSolarAttenuation& attenuation() const { return m_solarAttenuation; }
    const lsCMie& mie() const { return m_mie; }
    lsBoolean anyFlag() const;

private:
    lsCSolar            m_solar;
    lsCSolarAttenuation m_solarAttenuation;
    lsCRayleigh         m_rayleigh;
    lsCMie              m_mie;
    lsFloat32 m_extraterrestrialSolarEnergy[3] = {};
    lsFloat32 m_atmosphereTransmittance[3] = {};
    lsFloat32 m_sunrise = 0.0f, m_sunset = 0.0f;
    lsFloat32 m_solarElevation = 0.0f, m_solarAzimuth = 0.0f;
    lsFloat32 m_solarEnergy[3] = {};
    lsFloat32 m_rayleighScatteringCoefficient[3] = {};
    lsFloat32 m_mieScatteringCoefficient[3] = {};
    lsFloat32 m_waveLength[3] = {0.65f, 0.57f, 0.475f};
    lsBoolean m_solarFlag = 1, m_solarAttenuationFlag = 1, m_mieFlag = 1;
    lsBoolean m_waveLengthFlag[3] = {1, 1, 1};
};
