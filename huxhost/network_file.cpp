/*
 * Turns network text into a StationNetwork and back. ParseNetwork passes the data lines one by one
 * to a NetworkParser, which picks the record kind by the first field, checks the record and adds
 * it to the network. Finish then checks that the sensors' RTUs exist, which has to wait until the
 * last line because a sensor may come before its RTU. The first error ends the parse with an
 * exception, so a caller gets a complete network or none.
 */
#include "huxhost/network_file.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "huxhost/input_error.h"
#include "huxhost/input_lines.h"
#include "huxhost/text_fields.h"
#include "huxhost/text_file.h"

namespace {

constexpr const char* kRtuForm = "RTU <id> <type> <name>";
constexpr const char* kSensorForm = "SENSOR <id> <rtu-id> <data-type> [name]";

bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c != '\t' && IsControlCharacter(c); });
}

// Only the field is raised to upper case, and only a to z, so the keyword must be passed in
// capitals: "Rtu" matches "RTU".
bool SameKeyword(std::string_view field, std::string_view keyword)
{
    if (field.size() != keyword.size()) return false;
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i] >= 'a' && field[i] <= 'z' ? static_cast<char>(field[i] - 'a' + 'A') : field[i];
        if (c != keyword[i]) return false;
    }
    return true;
}

class NetworkParser {
public:
    explicit NetworkParser(const std::string& file) : m_file(file) {}

    void Parse(const InputLine& line);
    StationNetwork Finish();

private:
    void ParseRtu(FieldReader& fields);
    void ParseSensor(FieldReader& fields);
    int32_t Integer(FieldReader& fields, const char* what, const char* form);
    std::string Name(const FieldReader& fields);
    InputError Error(const std::string& what) const { return LineError(m_file, m_line, what); }

    // A reference, so the caller's string has to outlive the parser.
    const std::string& m_file;
    // The line that Error names: the one being parsed, or in Finish that of the offending sensor.
    int m_line = 0;
    StationNetwork m_network;
    // The line that first defined each id, for the duplicate messages; Finish also looks up sensor
    // lines here.
    std::map<int32_t, int> m_rtuLines;
    std::map<int32_t, int> m_sensorLines;
};

void NetworkParser::Parse(const InputLine& line)
{
    m_line = line.number;
    FieldReader fields(line.text);
    // Taken without a check, so a line must hold at least one field.
    const std::string_view keyword = *fields.Next();
    if (SameKeyword(keyword, "RTU")) return ParseRtu(fields);
    if (SameKeyword(keyword, "SENSOR")) return ParseSensor(fields);
    throw Error("unknown line kind " + Quoted(keyword) + " (expected RTU or SENSOR)");
}

void NetworkParser::ParseRtu(FieldReader& fields)
{
    NetworkRtu rtu;
    // Each call consumes the next field, so the reads must keep the order of the form; the name is
    // whatever is left after them.
    rtu.id = Integer(fields, "RTU id", kRtuForm);
    rtu.type = Integer(fields, "RTU type", kRtuForm);
    rtu.name = Name(fields);
    if (rtu.name.empty()) throw Error(std::string("RTU without a name (expected ") + kRtuForm + ")");
    if (const auto first = m_rtuLines.find(rtu.id); first != m_rtuLines.end())
        throw Error("duplicate RTU id " + std::to_string(rtu.id) + " (first defined on line " +
                    std::to_string(first->second) + ")");
    m_rtuLines.emplace(rtu.id, m_line);
    m_network.AddRtu(rtu);
}

void NetworkParser::ParseSensor(FieldReader& fields)
{
    NetworkSensor sensor;
    sensor.id = Integer(fields, "sensor id", kSensorForm);
    sensor.rtuId = Integer(fields, "RTU id", kSensorForm);
    sensor.dataType = Integer(fields, "data type", kSensorForm);
    // Unlike an RTU, a sensor may go without a name, so an empty one is accepted.
    sensor.name = Name(fields);
    if (const auto first = m_sensorLines.find(sensor.id); first != m_sensorLines.end())
        throw Error("duplicate sensor id " + std::to_string(sensor.id) + " (first defined on line " +
                    std::to_string(first->second) + ")");
    m_sensorLines.emplace(sensor.id, m_line);
    m_network.AddSensor(sensor);
}

// The last two parameters serve the messages only: the line "RTU 12" ends in "missing RTU type
// (expected RTU <id> <type> <name>)".
int32_t NetworkParser::Integer(FieldReader& fields, const char* what, const char* form)
{
    const std::optional<std::string_view> field = fields.Next();
    if (!field) throw Error(std::string("missing ") + what + " (expected " + form + ")");
    const std::optional<int32_t> value = ParseInt32(*field);
    if (!value) throw Error(std::string("bad ") + what + " " + Quoted(*field) + " (not an integer)");
    return *value;
}

// A control character in a name would not survive the file being written
// and read again (a name of carriage returns only reads back empty), so it
// is refused here; a tab is a blank and stays.
std::string NetworkParser::Name(const FieldReader& fields)
{
    const std::string_view name = fields.Rest();
    if (!IsValidUtf8(name)) throw Error("name is not valid UTF-8");
    if (HasControlCharacter(name)) throw Error("name holds a control character " + Quoted(name));
    return std::string(name);
}

StationNetwork NetworkParser::Finish()
{
    for (const NetworkSensor& sensor : m_network.sensors()) {
        if (m_network.FindRtu(sensor.rtuId)) continue;
        // By now m_line stands at the last line read, so it is set back to the line of the sensor
        // for the message.
        m_line = m_sensorLines.at(sensor.id);
        throw Error("sensor " + std::to_string(sensor.id) + " belongs to unknown RTU " + std::to_string(sensor.rtuId));
    }
    // The move takes the network out of the parser, so Finish is called once, after the last line.
    return std::move(m_network);
}

}  // namespace

StationNetwork ParseNetwork(const std::string& text, const std::string& file)
{
    NetworkParser parser(file);
    for (const InputLine& line : DataLines(text)) parser.Parse(line);
    return parser.Finish();
}

StationNetwork ReadNetworkFile(const std::string& path)
{
    return ParseNetwork(ReadTextFile(path), path);
}

std::string FormatNetwork(const StationNetwork& network)
{
    std::ostringstream out;
    out << "# Station network of huxhost.\n"
        << "# RTU <id> <type> <name>          types: 2 reservoir, 5 river, 6 pumping station, 7 sluice\n"
        << "# SENSOR <id> <rtu-id> <data-type> [name]\n"
        << "#   data types: 100 rainfall, 201 level, 202/203 pump up/downstream, 204/205 sluice up/downstream,\n"
        << "#   0 the ST_V_R quantity\n";
    for (const NetworkRtu& rtu : network.rtus()) {
        out << "\nRTU " << rtu.id << ' ' << rtu.type << ' ' << rtu.name << '\n';
        // Sensors are written under their own RTU, in network order; one whose RTU is not in the
        // network would not be written, a case that Finish rules out for parsed networks.
        for (const NetworkSensor& sensor : network.sensors()) {
            if (sensor.rtuId != rtu.id) continue;
            out << "SENSOR " << sensor.id << ' ' << sensor.rtuId << ' ' << sensor.dataType;
            // Without a name the separating blank is left out too.
            if (!sensor.name.empty()) out << ' ' << sensor.name;
            out << '\n';
        }
    }
    return out.str();
}
